// The plan curve's CSV: any bytes give points and a count of lines skipped,
// never a crash; every point is a pair of finite numbers not below 0, by day;
// and the points written back as "day;depth" read back the same.
#include "TimeDepth.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Number(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    Check(ec == std::errc());
    return std::string(buf, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TPlanCurve plan = ParsePlanCurve(text);
    size_t lines = 0;
    for (char c : text) lines += c == '\n' || c == '\r';
    Check(plan.Points.size() + plan.Skipped <= lines + 1);
    std::string again;
    for (size_t i = 0; i < plan.Points.size(); ++i) {
        const TPlanPoint& p = plan.Points[i];
        Check(std::isfinite(p.Day) && std::isfinite(p.Depth) && p.Day >= 0 && p.Depth >= 0);
        Check(i == 0 || plan.Points[i - 1].Day <= p.Day);
        again += Number(p.Day) + ";" + Number(p.Depth) + "\n";
    }
    TPlanCurve back = ParsePlanCurve(again);
    Check(back.Skipped == 0 && back.Points.size() == plan.Points.size());
    for (size_t i = 0; i < back.Points.size(); ++i)
        Check(back.Points[i].Day == plan.Points[i].Day && back.Points[i].Depth == plan.Points[i].Depth);
    return 0;
}
