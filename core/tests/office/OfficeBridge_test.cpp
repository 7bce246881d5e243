// The office options a process starts with: the environment names the office
// and the call time limit.
#include "OfficeBridge.h"

#include "ProcessFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(OfficeOptions, TheEnvironmentNamesTheOfficeAndTheCallTimeLimit) {
    TEnvVar pipe("QD_OFFICE_PIPE", "user_pipe");
    TEnvVar profile("QD_OFFICE_PROFILE", "/p");
    TEnvVar program("QD_OFFICE_PROGRAM", std::nullopt);
    // Expected fallbacks are read from a default-constructed object, so the cases still hold if
    // the default limit changes.
    const TOfficeOptions defaults;
    const struct {
        // Whole positive seconds become milliseconds, 90 giving 90000; unset, empty, zero,
        // negative, fractional and too large values (9999999999 exceeds a 32-bit int) leave the
        // default.
        std::optional<std::string> Seconds;
        int CallTimeoutMs;
    } cases[] = {
        {std::nullopt, defaults.CallTimeoutMs},
        {"", defaults.CallTimeoutMs},
        {"90", 90000},
        {"1", 1000},
        {"0", defaults.CallTimeoutMs},
        {"-5", defaults.CallTimeoutMs},
        {"2.5", defaults.CallTimeoutMs},
        {"9999999999", defaults.CallTimeoutMs},
    };
    for (const auto& c : cases) {
        // Set before the options are read, since each round must see its own value.
        TEnvVar timeout("QD_OFFICE_CALL_TIMEOUT", c.Seconds);
        const TOfficeOptions o = OfficeOptionsFromEnvironment();
        EXPECT_EQ(o.CallTimeoutMs, c.CallTimeoutMs) << c.Seconds.value_or("(unset)");
        EXPECT_EQ(o.PipeName, "user_pipe");
        EXPECT_EQ(o.ProfileDir, "/p");
        EXPECT_EQ(o.OfficeProgram, "");
    }
}

}  // namespace
