/*
 * Holds the holes, composite and plan of a time-depth chart and works out the extents a view
 * needs. Each hole's steps are measured from its own Origin, so holes begun on different dates
 * overlay from day zero. Adding holes replaces the composite as well, which keeps the two in step.
 * A plan's file is saved and looked up through the same PlanKey, so both sides agree on the
 * escaped path.
 */
#include "TimeDepthChart.h"

#include "Places.h"
#include "ProgramSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

const char kPlansSection[] = "планы";  // untranslated: a settings section

// Shallowest and deepest of a curve of steps over elapsed [from, to) seconds
// (steps at `origin` + elapsed); false when it has none there.
bool StepsRange(const std::vector<TDepthStep>& steps, TSeconds origin, double from, double to, double& top,
                double& bottom) {
    if (steps.empty() || double(steps.front().Time - origin) > to) return false;
    auto depthAt = [&](double elapsed) {
        // The last step at or before `elapsed` holds; before the first step its depth does. With
        // steps of 100 m at 0 s and 110 m at 3600 s, 1800 s gives 100. The binary search needs
        // steps in time order.
        auto after =
            std::upper_bound(steps.begin(), steps.end(), elapsed,
                             [&](double v, const TDepthStep& s) { return v < double(s.Time - origin); });
        return after == steps.begin() ? steps.front().Depth : std::prev(after)->Depth;
    };
    // The two ends are enough as long as depth never decreases along the steps.
    top = std::min(top, depthAt(from));
    bottom = std::max(bottom, depthAt(to));
    return true;
}

}  // namespace

std::vector<TDepthStep> TTimeDepthChart::CompositeWith(const std::vector<TTimeDepthHole>& more) const {
    std::vector<const TTimeDepthHole*> all;
    for (const auto& h : FHoles) all.push_back(&h);
    for (const auto& h : more) all.push_back(&h);
    return BestComposite(all);
}

void TTimeDepthChart::Add(std::vector<TTimeDepthHole> holes) {
    // Must come before the move below, which empties `holes`.
    std::vector<TDepthStep> composite = CompositeWith(holes);
    Add(std::move(holes), std::move(composite));
}

void TTimeDepthChart::Add(std::vector<TTimeDepthHole> holes, std::vector<TDepthStep> composite) {
    for (auto& h : holes) FHoles.push_back(std::move(h));
    // Replaces the old composite whole, so the one passed in must cover the earlier holes too.
    FComposite = std::move(composite);
}

bool TTimeDepthChart::Empty() const {
    return !HasPlan() &&
           std::none_of(FHoles.begin(), FHoles.end(), [](const auto& h) { return h.HasRecords(); });
}

double TTimeDepthChart::Days() const {
    double days = 0;
    for (const auto& h : FHoles) days = std::max(days, double(h.Span()) / kSecondsPerDay);
    for (const auto& p : Plan.Points) days = std::max(days, p.Day);
    return std::max(days, 1.0 / 24);  // an hour at least
}

void TTimeDepthChart::DepthRange(const TTimeDepthView& v, double& top, double& bottom) const {
    top = INFINITY;
    bottom = -INFINITY;
    double from = v.FromDay * kSecondsPerDay, to = v.ToDay * kSecondsPerDay;
    bool any = false;
    for (const auto& h : FHoles) any |= StepsRange(h.Curve, h.Origin, from, to, top, bottom);
    // Origin 0: the composite's step times are already elapsed seconds.
    if (CompositeShown()) any |= StepsRange(FComposite, 0, from, to, top, bottom);
    for (const auto& p : Plan.Points)
        if (p.Day >= v.FromDay && p.Day <= v.ToDay) {
            top = std::min(top, p.Depth);
            bottom = std::max(bottom, p.Depth);
            any = true;
        }
    if (!any) top = bottom = 0;
    // Keeps the range from having no height: a lone depth of 1500 gives 1500 to 1510, and nothing
    // shown gives 0 to 10.
    if (!(bottom > top)) bottom = top + 10;
}

uint32_t HoleColor(size_t i) {
    // Twenty colours that tell apart on white and in print.
    static constexpr std::array<uint32_t, 20> colors{
        0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF, 0xBCBD22, 0x393B79,
        0xAD494A, 0x637939, 0x843C39, 0x7B4173, 0x3182BD, 0xE6550D, 0x31A354, 0x756BB1, 0x636363, 0xB5CF6B};
    // Colours repeat from the twenty-first hole: index 20 looks like index 0.
    return colors[i % colors.size()];
}

std::string PlanKey(const std::string& holeDir) {
    std::string key;
    for (size_t i = 0; i < holeDir.size(); ++i) {
        char c = holeDir[i];
        bool atEnd = i + 1 == holeDir.size();
        // Without the cast, bytes of non-Latin letters could be negative where char is signed and
        // pass for control characters.
        bool control = uint8_t(c) < 0x20;
        // " a=b" becomes "%20a%3Db". Escaping "%" itself keeps a path that contains "%3D" apart
        // from one with "=".
        if (control || c == '%' || c == '=' || (i == 0 && (c == ';' || c == '[')) ||
            ((i == 0 || atEnd) && c == ' ')) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", unsigned(uint8_t(c)));
            key += code;
        } else {
            key += c;
        }
    }
    return key;
}

namespace {

std::string SettingsFile(const std::string& given) { return given.empty() ? SettingsFileName() : given; }

}  // namespace

std::string RememberedPlanFile(const std::string& holeDir, const std::string& settingsFile) {
    return ReadProgramSetting(SettingsFile(settingsFile), kPlansSection, PlanKey(holeDir));
}

std::string LoadRememberedPlan(TTimeDepthChart& chart, const std::string& holeDir,
                               const std::string& settingsFile) {
    const std::string plan = RememberedPlanFile(holeDir, settingsFile);
    if (plan.empty()) return {};
    try {
        // When reading throws, neither field is assigned, so the chart keeps the plan it had and
        // PlanFile still matches it.
        chart.Plan = ReadPlanCurve(plan);
        chart.PlanFile = plan;
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void RememberPlanFile(const std::string& holeDir, const std::string& file, const std::string& settingsFile) {
    // A value is one line of the settings file.
    if (file.find_first_of("\r\n") != std::string::npos) return;
    WriteProgramSetting(SettingsFile(settingsFile), kPlansSection, PlanKey(holeDir), file);
}
