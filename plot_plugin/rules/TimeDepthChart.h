// What a time-depth chart shows, without drawing it: its holes (the hole it
// was opened on, or every hole of an area, then offset holes of other areas
// added from a list), each in a colour of its own; their best composite; a
// plan curve, whose file is remembered in the program's settings under the
// hole's directory path (never in the station's files).
#pragma once

#include "TimeDepth.h"

#include <cstdint>
#include <string>
#include <vector>

// The stretch of elapsed days the chart shows, left to right.
struct TTimeDepthView {
    double FromDay = 0, ToDay = 1;
    double Span() const { return ToDay - FromDay; }
};

class TTimeDepthChart {
public:
    // What it was opened on, as the tree names it: a hole or an area.
    std::string Title;
    const std::vector<TTimeDepthHole>& Holes() const { return FHoles; }
    // Holes read for it (the first call: its own), each its own colour; the
    // composite follows.
    void Add(std::vector<TTimeDepthHole> holes);
    // The same with the composite of all of them worked out already
    // (CompositeWith, on another thread while this chart is drawn).
    void Add(std::vector<TTimeDepthHole> holes, std::vector<TDepthStep> composite);
    std::vector<TDepthStep> CompositeWith(const std::vector<TTimeDepthHole>& more) const;
    // Hole i's captions, in the language of the moment.
    void SetCaptions(size_t i, std::string caption, std::string area) {
        FHoles[i].Caption = std::move(caption);
        FHoles[i].Area = std::move(area);
    }
    // The first OwnHoles() holes are its own, the rest offsets.
    size_t OwnHoles() const { return FOwn; }
    void SetOwnHoles(size_t n) { FOwn = n; }

    // The composite is shown when asked for and there are two holes or more.
    bool CompositeWanted = true;
    bool CompositeShown() const { return CompositeWanted && FHoles.size() > 1; }
    const std::vector<TDepthStep>& Composite() const { return FComposite; }

    TPlanCurve Plan;
    std::string PlanFile;  // "" without a plan
    bool HasPlan() const { return !Plan.Points.empty(); }

    // Elapsed days of the longest hole (or plan); an hour at least.
    double Days() const;
    // The depths the view's stretch shows of every curve: shallowest and
    // deepest; from 0 when nothing shows.
    void DepthRange(const TTimeDepthView& v, double& top, double& bottom) const;
    TTimeDepthView FullView() const { return {0, Days()}; }
    bool Empty() const;

private:
    std::vector<TTimeDepthHole> FHoles;
    size_t FOwn = 0;
    std::vector<TDepthStep> FComposite;
};

// The colour (0xRRGGBB) of the chart's hole i; the composite and the plan
// have their own.
uint32_t HoleColor(size_t i);
inline constexpr uint32_t kCompositeColor = 0x000000;
inline constexpr uint32_t kPlanColor = 0x808080;

// The plan file remembered for a hole's directory in a settings file (the
// program's by default), "" when none; and remembering one, "" for none
// (Exception when the settings file cannot be written).
std::string RememberedPlanFile(const std::string& holeDir, const std::string& settingsFile = {});
void RememberPlanFile(const std::string& holeDir, const std::string& file,
                      const std::string& settingsFile = {});
// Puts the plan remembered for the hole in holeDir into the chart; gives why
// a remembered plan no longer reads (it is left out then), "" otherwise.
std::string LoadRememberedPlan(TTimeDepthChart& chart, const std::string& holeDir,
                               const std::string& settingsFile = {});
// The settings key of a hole's directory: the path, with the characters an
// INI key cannot hold (control characters, "=", ";" or "[" in front, spaces
// at the ends) written as %XX, "%" too. (Keys are matched ignoring letter
// case: two directories whose names differ in case alone share one.)
std::string PlanKey(const std::string& holeDir);
