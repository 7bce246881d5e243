/*
 * Decides which curves a chart draws, in which tracks and on which scales, and keeps such layouts
 * as JSON templates on disk. A layout comes either from the built-in table or from a template, and
 * in both cases ApplyLayout cuts it down to the curves the data has before it is drawn. Templates
 * are looked up in the user's directory first, then in the shipped one; saving writes to the
 * user's only. Reading is strict: the first bad value rejects the whole template with an
 * exception, and LoadTemplateOr turns that into an error text and the default layout.
 */
#include "PlotLayout.h"

#include "FileIO.h"
#include "Places.h"
#include "Translate.h"
#include "misc.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

// Maps a value to its place on the scale, 0 at Min and 1 at Max. The result is not clamped: a
// value off the scale gives less than 0 or more than 1. On a log scale from 0.01 to 100, the value
// 1 gives log(100) / log(10000) = 0.5.
double TCurveSpec::Position(double v) const {
    if (!Log) return Max == Min ? 0 : (v - Min) / (Max - Min);
    // Keeps both logarithms defined when the ends do not suit a log scale: a Min of 0 or less
    // becomes 0.001, and a Max not above it becomes ten times the lower end.
    double lo = Min > 0 ? Min : 1e-3, hi = Max > lo ? Max : lo * 10;
    // Zero and negatives have no logarithm, so they are put at the scale's start.
    if (v <= 0) return 0;
    return std::log(v / lo) / std::log(hi / lo);
}

// In track order; a curve drawn in two tracks is listed twice, and so counted twice by CurveCount.
std::vector<std::string> TPlotLayout::CurveNames() const {
    std::vector<std::string> names;
    for (const auto& t : Tracks)
        for (const auto& c : t.Curves) names.push_back(c.VarName);
    return names;
}

size_t TPlotLayout::CurveCount() const { return CurveNames().size(); }

// ---------------------------------------------------------------- default

namespace {

// Sets what the table below varies; the line width stays at TCurveSpec's own default.
TCurveSpec Curve(const char* varName, uint32_t color, double min, double max, bool log = false,
                 TLineStyle style = TLineStyle::Solid) {
    TCurveSpec c;
    c.VarName = varName;
    c.Color = color;
    c.Min = min;
    c.Max = max;
    c.Log = log;
    c.Style = style;
    return c;
}

}  // namespace

// The built-in table, made without regard to any data: DefaultLayout drops what is absent and
// replaces most linear ranges. The log ranges are used as written here, so their lower ends must
// be above 0. The number closing each track is its width relative to the others.
TPlotLayout FullDefaultLayout() {
    using enum TLineStyle;
    TPlotLayout l;
    // The strings are the parser table's column identifiers, not texts.
    // clang-format off
    l.Tracks = {
        {{Curve(kDepthCurve, 0x000000, 0, 5000), Curve(kBitDepthCurve, 0xC0392B, 0, 5000, false, Dash)}, 0.7},
        {{Curve("вес_на_крюке", 0x1F4E9B, 0, 200),                    // untranslated
          Curve("нагрузка", 0x2CA02C, 0, 30)}, 1},                    // untranslated
        {{Curve("обороты_ротора", 0x9467BD, 0, 200),                  // untranslated
          Curve("момент_ротора", 0xD62728, 0, 40)}, 1},               // untranslated
        {{Curve("давление_на_входе", 0xD62728, 0, 250),               // untranslated
          Curve("расход_на_входе", 0x1F77B4, 0, 60),                  // untranslated
          Curve("расход_на_выходе", 0x17BECF, 0, 100, false, Dash),   // untranslated
          Curve("ходы_насоса", 0x7F7F7F, 0, 150, false, Dot)}, 1.2},  // untranslated
        {{Curve("скорость_механическая", 0x2CA02C, 0, 60),            // untranslated
          Curve("дмк", 0x8C564B, 0, 60, false, Dash)}, 1},            // untranslated
        {{Curve("сумм_газ", 0xD62728, 0.01, 100, true),               // untranslated
          Curve("метан_абс", 0xFF7F0E, 0.001, 100, true)}, 1},        // untranslated
        {{Curve("этан_абс", 0x2CA02C, 0.001, 10, true),               // untranslated
          Curve("пропан_абс", 0x1F77B4, 0.001, 10, true),             // untranslated
          Curve("бутан_абс", 0x9467BD, 0.001, 10, true),              // untranslated
          Curve("пентан_абс", 0x8C564B, 0.001, 10, true)}, 1},        // untranslated
        {{Curve("объем_емкости", 0x1F4E9B, 0, 150)}, 0.8},            // untranslated
    };
    // clang-format on
    return l;
}

TPlotLayout ApplyLayout(const TPlotLayout& layout, const TPlotData& data) {
    TPlotLayout out;
    out.Name = layout.Name;
    for (const auto& track : layout.Tracks) {
        TTrackSpec t = track;
        // Absent curves go before the limit is applied, so that they take no places from curves
        // the data does have.
        std::erase_if(t.Curves, [&](const TCurveSpec& c) { return data.CurveIndex(c.VarName) < 0; });
        if (t.Curves.size() > kMaxCurvesPerTrack) t.Curves.resize(kMaxCurvesPerTrack);
        // A track left without curves is dropped, so the result may have no tracks at all.
        if (!t.Curves.empty()) out.Tracks.push_back(std::move(t));
    }
    return out;
}

// The built-in layout fitted to the data. Depths from 1234 to 2871 m give a depth scale of 1200 to
// 2900, or 0 to 2900 with the bit's depth. That curve exists only once the rig states have been
// put into the data, so a layout made earlier has neither it nor the scale from the surface.
TPlotLayout DefaultLayout(const TPlotData& data) {
    TPlotLayout l = ApplyLayout(FullDefaultLayout(), data);
    // The depth track spans the data's own depths, rounded out to 100 m; with
    // the bit's depth, from the surface, where trips take the bit, the two
    // curves on one scale (the bit on bottom where they meet).
    const double minDepth =
        data.CurveIndex(kBitDepthCurve) >= 0 ? 0 : std::floor(data.MinDepth() / 100) * 100;
    for (auto& t : l.Tracks)
        for (auto& c : t.Curves) {
            if (c.VarName == kDepthCurve || c.VarName == kBitDepthCurve) {
                c.Min = minDepth;
                // At least 100 m, so the scale is never empty: data lying wholly at 1200 m gives
                // 1200 to 1300.
                c.Max = std::max(c.Min + 100, std::ceil(data.MaxDepth() / 100) * 100);
                continue;
            }
            // The index cannot be -1 here, since ApplyLayout has kept only curves the data has.
            const TPlotCurveInfo& info = data.Curves()[size_t(data.CurveIndex(c.VarName))];
            // The station's display range replaces the table's unless it is empty or reversed. Log
            // curves keep the table's, as a station range may start at 0.
            if (!c.Log && info.Max > info.Min) {
                c.Min = info.Min;
                c.Max = info.Max;
            }
        }
    return l;
}

// ---------------------------------------------------------------- JSON

std::string ColorText(uint32_t rgb) {
    // Exactly "#", six digits and the terminating zero; the mask below keeps the number to six
    // digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFF);
    return buf;
}

// Takes "#rrggbb" only, with digits in either case; anything else, the short "#rgb" included,
// gives no value.
std::optional<uint32_t> ParseColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = char(std::tolower(text[i]));
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1" then "f" gives 0x1, then 0x1f.
        v = v << 4 | uint32_t(d);
    }
    return v;
}

namespace {

// Indexed by TLineStyle's value when writing, and the position found is cast back when reading, so
// the order must follow the enum.
constexpr std::array<const char*, 3> kStyleNames{"solid", "dash", "dot"};

nlohmann::json CurveJson(const TCurveSpec& c) {
    return {{"varName", c.VarName}, {"color", ColorText(c.Color)},
            {"width", c.Width},     {"style", kStyleNames[size_t(c.Style)]},
            {"min", c.Min},         {"max", c.Max},
            {"log", c.Log}};
}

[[noreturn]] void Bad(const std::string& what) { throw Exception(what); }

// Only "varName" is required; other keys fall back to defaults when absent. A key present with the
// wrong type makes the JSON library throw, which LayoutFromJson catches.
TCurveSpec CurveFromJson(const nlohmann::json& j) {
    if (!j.is_object()) Bad(_("кривая задана не объектом"));
    TCurveSpec c;
    if (!j.contains("varName") || !j["varName"].is_string()) Bad(_("у кривой нет \"varName\""));
    c.VarName = j["varName"].get<std::string>();
    if (j.contains("color")) {
        auto rgb = j["color"].is_string() ? ParseColor(j["color"].get<std::string>()) : std::nullopt;
        if (!rgb) Bad(FormatText(_("кривая \"%s\": \"color\" не в виде #rrggbb"), c.VarName));
        c.Color = *rgb;
    }
    // Read wide and checked before narrowing: a double far beyond a float's
    // range does not convert.
    double width = j.value("width", 1.0);
    if (!(width > 0 && width <= 20)) Bad(FormatText(_("кривая \"%s\": \"width\" не от 0 до 20"), c.VarName));
    c.Width = float(width);
    std::string style = j.value("style", std::string("solid"));
    auto it = std::find(kStyleNames.begin(), kStyleNames.end(), style);
    if (it == kStyleNames.end())
        Bad(FormatText(_("кривая \"%s\": неизвестный \"style\" \"%s\""), c.VarName, style));
    c.Style = TLineStyle(it - kStyleNames.begin());
    c.Min = j.value("min", 0.0);
    c.Max = j.value("max", 100.0);
    c.Log = j.value("log", false);
    if (!(c.Max > c.Min)) Bad(FormatText(_("кривая \"%s\": \"max\" не больше \"min\""), c.VarName));
    // Ends a double holds whose span it does not: no value could be placed.
    if (!std::isfinite(c.Max - c.Min))
        Bad(FormatText(_("кривая \"%s\": шкала от \"min\" до \"max\" не конечна"), c.VarName));
    // Position would otherwise quietly put 0.001 in place of such a lower end.
    if (c.Log && c.Min <= 0)
        Bad(FormatText(_("кривая \"%s\": у логарифмической шкалы \"min\" должен быть больше 0"), c.VarName));
    return c;
}

}  // namespace

// Writes the form LayoutFromJson reads. A track with no curves is written too, but would be
// refused on reading.
std::string LayoutToJson(const TPlotLayout& layout) {
    nlohmann::json tracks = nlohmann::json::array();
    for (const auto& t : layout.Tracks) {
        nlohmann::json curves = nlohmann::json::array();
        for (const auto& c : t.Curves) curves.push_back(CurveJson(c));
        tracks.push_back({{"width", t.Width}, {"curves", curves}});
    }
    return nlohmann::json{{"name", layout.Name}, {"tracks", tracks}}.dump(2) + "\n";
}

// Checks the form only; whether the data has the curves is left to ApplyLayout. Unknown keys are
// ignored. Errors of syntax and of value types are caught separately, and both leave as Exception.
TPlotLayout LayoutFromJson(const std::string& text) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        Bad(FormatText(_("не JSON: %s"), e.what()));
    }
    try {
        if (!j.is_object() || !j.contains("tracks") || !j["tracks"].is_array())
            Bad(_("нет списка \"tracks\""));
        TPlotLayout l;
        l.Name = j.value("name", std::string());
        for (const auto& jt : j["tracks"]) {
            if (!jt.is_object() || !jt.contains("curves") || !jt["curves"].is_array())
                Bad(_("у дорожки нет списка \"curves\""));
            TTrackSpec t;
            t.Width = jt.value("width", 1.0);
            if (!(t.Width > 0 && t.Width <= 20)) Bad(_("\"width\" дорожки не от 0 до 20"));
            for (const auto& jc : jt["curves"]) t.Curves.push_back(CurveFromJson(jc));
            if (t.Curves.empty() || t.Curves.size() > kMaxCurvesPerTrack)
                Bad(_("в дорожке должно быть от 1 до 4 кривых"));
            l.Tracks.push_back(std::move(t));
        }
        return l;
    } catch (const nlohmann::json::exception& e) {
        Bad(e.what());  // a value of the wrong type
    }
}

// ---------------------------------------------------------------- files

std::string UserTemplatesDir() { return ConfigHome() + "/quendel/plots/"; }
// Ends in a slash, as UserTemplatesDir does: file names are appended to it directly.
std::string ShippedTemplatesDir() { return Places().ShareDir + "plots/"; }

namespace {

std::vector<std::string> JsonNames(const std::string& dir) {
    std::vector<std::string> names;
    auto files = FilesList(dir + "*.json");
    for (const auto& f : *files) names.push_back(ChangeFileExt(f, ""));
    return names;
}

}  // namespace

std::vector<std::string> TemplateNames() {
    // The set sorts the names and lists once a template present in both directories.
    std::set<std::string> names;
    for (const auto& dir : {UserTemplatesDir(), ShippedTemplatesDir()})
        for (auto& n : JsonNames(dir)) names.insert(n);
    return {names.begin(), names.end()};
}

// The user's directory comes first, so a user's template hides a shipped one of the same name.
// Empty when neither has it.
std::string TemplateFile(const std::string& name) {
    for (const auto& dir : {UserTemplatesDir(), ShippedTemplatesDir()}) {
        std::string file = dir + name + ".json";
        if (FileExists(file)) return file;
    }
    return {};
}

// The file is named by the cleaned name, while the JSON inside keeps layout.Name as it was; the
// two may differ. Returns the path written.
std::string SaveTemplate(const TPlotLayout& layout) {
    std::string name = CleanFileName(layout.Name);
    if (name.empty()) throw Exception(_("Шаблон без имени не сохранить."));
    std::string file = UserTemplatesDir() + name + ".json";
    std::error_code ec;
    // The error code is not looked at: if the directory could not be made, the write below fails
    // and reports it.
    std::filesystem::create_directories(UserTemplatesDir(), ec);
    try {
        WriteFileAtomic(file, LayoutToJson(layout));
    } catch (const std::exception& e) {
        throw Exception(FormatText(_("Шаблон \"%s\" не сохранён: %s"), file, e.what()));
    }
    return file;
}

TPlotLayout LoadTemplate(const std::string& nameOrFile) {
    // A slash or the ".json" extension marks a path: "gas" is searched for in the template
    // directories, "gas.json" is opened as given, relative to the current directory.
    bool isFile = nameOrFile.find('/') != std::string::npos || ExtractFileExt(nameOrFile) == ".json";
    std::string file = isFile ? nameOrFile : TemplateFile(nameOrFile);
    if (file.empty()) throw Exception(FormatText(_("Шаблон \"%s\" не найден."), nameOrFile));
    std::string text;
    try {
        text = ReadFileBytes(file);
    } catch (const std::exception& e) {
        throw Exception(FormatText(_("Шаблон \"%s\" не прочитан: %s"), file, e.what()));
    }
    try {
        TPlotLayout l = LayoutFromJson(text);
        // A template without a name of its own takes its file's, less the extension.
        if (l.Name.empty()) l.Name = ChangeFileExt(ExtractFileName(file), "");
        return l;
    } catch (const std::exception& e) {
        throw Exception(FormatText(_("Шаблон \"%s\" не разобран: %s"), file, e.what()));
    }
}

// On success `error` is empty; on failure it holds the reason and the default layout is returned.
// A template that reads well but names no curve of the data is no failure: it gives a layout
// without tracks.
TPlotLayout LoadTemplateOr(const std::string& nameOrFile, const TPlotData& data, std::string& error) {
    error.clear();
    try {
        return ApplyLayout(LoadTemplate(nameOrFile), data);
    } catch (const std::exception& e) {
        error = e.what();
        return DefaultLayout(data);
    }
}
