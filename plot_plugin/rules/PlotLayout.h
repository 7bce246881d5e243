// The layout of a chart: tracks side by side, each with one to four curves of
// their own scale, colour and line; the default layout of a mud log; templates
// kept as JSON files.
#pragma once

#include "PlotData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kMaxCurvesPerTrack = 4;

enum class TLineStyle : uint8_t { Solid, Dash, Dot };

struct TCurveSpec {
    std::string VarName;
    uint32_t Color = 0x000000;  // 0xRRGGBB
    float Width = 1;  // line width in points
    TLineStyle Style = TLineStyle::Solid;
    double Min = 0, Max = 100;
    bool Log = false;
    // Where a value falls across the track, 0 at the left edge to 1 at the
    // right; values outside the scale fall outside [0, 1]. On a logarithmic
    // scale values <= 0 fall on the left edge.
    double Position(double v) const;
    bool operator==(const TCurveSpec&) const = default;
};

struct TTrackSpec {
    std::vector<TCurveSpec> Curves;
    double Width = 1;  // share of the chart's width, relative to the other tracks
    bool operator==(const TTrackSpec&) const = default;
};

struct TPlotLayout {
    std::string Name;  // the template's name; empty for the default layout
    std::vector<TTrackSpec> Tracks;
    bool operator==(const TPlotLayout&) const = default;

    // Identifiers of every curve, in track order.
    std::vector<std::string> CurveNames() const;
    size_t CurveCount() const;
};

// The mud log's tracks, of every curve that may be in it: depth and the bit's
// depth (where the rig states tell it); hook load and
// weight on bit; rotary speed and torque; pump pressure, flows and strokes;
// rate of penetration and drilling time per metre; total gas and C1-C5
// (logarithmic); pit volume.
TPlotLayout FullDefaultLayout();
// The default layout of this data: the full one without the curves it lacks,
// scales from the data's column lists where they give one.
TPlotLayout DefaultLayout(const TPlotData& data);
// The layout for this data: curves it lacks are left out, and tracks left
// empty go.
TPlotLayout ApplyLayout(const TPlotLayout& layout, const TPlotData& data);

// ---- templates ----

// A layout as a template's JSON text, and back. FromJson throws Exception
// with a message saying what is wrong.
std::string LayoutToJson(const TPlotLayout& layout);
TPlotLayout LayoutFromJson(const std::string& text);

// Where templates are: the user's ($XDG_CONFIG_HOME/quendel/plots/) and the
// program's shipped ones ("plots/" in its data directory); with a trailing "/".
std::string UserTemplatesDir();
std::string ShippedTemplatesDir();
// Names of the templates of both places, sorted; a user's template hides a
// shipped one of the same name.
std::vector<std::string> TemplateNames();
// The file a template of that name is kept in ("" when there is none).
std::string TemplateFile(const std::string& name);
// Saves a layout as the user's template of its name; returns the file.
// Throws Exception when it cannot be written.
std::string SaveTemplate(const TPlotLayout& layout);
// Reads a template by name or by file path. Throws Exception naming the file
// when there is none or it does not parse.
TPlotLayout LoadTemplate(const std::string& nameOrFile);
// Reads a template; on failure gives the default layout and sets `error` to a
// message naming the file.
TPlotLayout LoadTemplateOr(const std::string& nameOrFile, const TPlotData& data, std::string& error);

// Colour as "#rrggbb" and back; nullopt for text that is not one.
std::string ColorText(uint32_t rgb);
std::optional<uint32_t> ParseColor(const std::string& text);
