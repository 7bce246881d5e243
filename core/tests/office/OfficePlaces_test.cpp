// Where an office of this process keeps its profile, and the profiles that
// ended processes left behind.
#include "OfficePlaces.h"

#include "ProcessFixtures.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(OfficePlaces, ProfilesLieInTheUsersCacheDirectory) {
    TTestDir dir;
    TEnvVar home("HOME", dir.Path("home"));
    const struct {
        std::optional<std::string> Cache;  // XDG_CACHE_HOME; nullopt: unset
        std::string Profiles;
    } cases[] = {
        {std::nullopt, dir.Path("home/.cache/quendel")},
        {"", dir.Path("home/.cache/quendel")},
        {"relative/cache", dir.Path("home/.cache/quendel")},
        {"/var/cache/user/", "/var/cache/user/quendel"},
    };
    for (const auto& c : cases) {
        TEnvVar cache("XDG_CACHE_HOME", c.Cache);
        EXPECT_EQ(OfficeProfilesDir(), c.Profiles) << c.Cache.value_or("(unset)");
    }
    EXPECT_EQ(OwnOfficeProfile("/c/quendel"), "/c/quendel/office-" + std::to_string(getpid()));
    // The pipe names this process, and stays the same for its life.
    const std::string pipe = OwnOfficePipe();
    EXPECT_NE(pipe.find("_" + std::to_string(getpid()) + "_"), std::string::npos) << pipe;
    EXPECT_EQ(OwnOfficePipe(), pipe);
}

TEST(OfficePlaces, ProfilesOfEndedProcessesAreRemovedOthersStay) {
    TTestDir dir;
    const std::string ended = "office-" + std::to_string(EndedPid());
    const std::string kept[] = {
        "office-" + std::to_string(getpid()),  // this process
        "office-1",  // a process that runs, of another user
        "office-abc",
        "office-",
        "notes",
    };
    dir.WriteBytes(ended + "/user/registrymodifications.xcu", "<items/>");
    for (const auto& name : kept) dir.WriteBytes(name + "/user/registrymodifications.xcu", "<items/>");
    EXPECT_EQ(RemoveStaleOfficeProfiles(dir.Path()), 1);
    EXPECT_FALSE(fs::exists(dir.Path(ended)));
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.Path(name + "/user"))) << name;
    EXPECT_EQ(RemoveStaleOfficeProfiles(dir.Path("missing")), 0);
}

}  // namespace
