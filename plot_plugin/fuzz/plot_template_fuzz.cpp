// Chart templates: any bytes give a layout or an Exception with a message,
// never a crash; what parses is a layout the chart can draw, and it comes back
// the same through the JSON text and through a save to the user's templates
// folder and a load.
#include "FuzzDir.h"
#include "PlotLayout.h"
#include "misc.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckDrawable(const TPlotLayout& l) {
    for (const auto& t : l.Tracks) {
        Check(t.Width > 0 && t.Width <= 20);
        Check(!t.Curves.empty() && t.Curves.size() <= kMaxCurvesPerTrack);
        for (const auto& c : t.Curves) {
            Check(c.Width > 0 && c.Width <= 20);
            Check(c.Max > c.Min && std::isfinite(c.Max - c.Min));
            Check(!c.Log || c.Min > 0);
            Check(c.Color <= 0xFFFFFF);
        }
    }
}

// The user's templates go to the scratch folder.
const bool kConfigHome = [] {
    setenv("XDG_CONFIG_HOME", FuzzDir().c_str(), 1);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kConfigHome;
    TPlotLayout layout;
    try {
        layout = LayoutFromJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception& e) {
        Check(*e.what() != '\0');
        return 0;
    }
    CheckDrawable(layout);
    Check(LayoutFromJson(LayoutToJson(layout)) == layout);
    std::string file;
    try {
        file = SaveTemplate(layout);
    } catch (const Exception& e) {
        // No name, or one the file system refuses (too long): said, not saved.
        Check(*e.what() != '\0');
        return 0;
    }
    TPlotLayout back = LoadTemplate(file);
    Check(back == layout);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
