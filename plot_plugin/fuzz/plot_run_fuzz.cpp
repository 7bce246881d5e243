// A chart's own pass over a run file (TPlotData::FromRace): from any content
// it takes exactly the records the run model keeps, in time order, with the
// same values ("no value" missing), and envelopes that agree with its samples;
// the rig states it tells from them are in order.
// The first byte chooses the layout: even, a new-format run file (the rest);
// odd, an old run: a 16-bit length, that many bytes of "inpgti.nbl", and the
// rest as "1.tim".
#include "CodePage.h"
#include "FuzzDir.h"
#include "GeoObj.h"
#include "PlotData.h"
#include "RigState.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const std::string& Scratch() {
    static const std::string dir = [] {
        std::string d = IncludeTrailingSlash(FuzzDir());
        WriteScratchFile(d + "inpgti.ini", Utf8ToAnsi("[скважина]\nнулевое_давление=0.5\n"));
        return d;
    }();
    return dir;
}

void WriteRun(std::string_view s) {
    const std::string& dir = Scratch();
    std::error_code ec;
    for (const char* name : {"1.realtim", "1.rac", "1.tim", "inpgti.nbl"})
        std::filesystem::remove(dir + name, ec);
    bool old = !s.empty() && (uint8_t(s[0]) & 1);
    s.remove_prefix(std::min<size_t>(1, s.size()));
    if (!old) {
        WriteScratchFile(dir + "1.realtim", s);
        return;
    }
    size_t n = s.size() >= 2 ? (uint8_t(s[0]) | uint8_t(s[1]) << 8) : 0;
    s.remove_prefix(std::min<size_t>(2, s.size()));
    n = std::min(n, s.size());
    WriteScratchFile(dir + "inpgti.nbl", s.substr(0, n));
    WriteScratchFile(dir + "1.rac", "[настройки_рейса]\r\n");
    WriteScratchFile(dir + "1.tim", s.substr(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteRun(std::string_view(reinterpret_cast<const char*>(data), size));
    THole hole(nullptr, Scratch());
    Check(hole.GetItemCount() == 1);
    TRace* race = hole.Race(0);
    TPlotData chart = TPlotData::FromRace(race);
    Check(race->MeasuresList() == nullptr);
    const TPlotSeries& s = chart.Series(TPlotIndex::Time);
    // The run model's records, those in time order, one by one.
    size_t i = 0;
    double last = -INFINITY;
    for (int k = 0; k < race->GetMeasuresCount(); ++k) {
        const TMeasureRecord& rec = race->GetMeasure(k);
        if (rec.Time < last) continue;
        last = rec.Time;
        Check(i < s.Size() && s.Time(i) == rec.Time &&
              std::bit_cast<uint32_t>(s.Depth(i)) == std::bit_cast<uint32_t>(rec.Height));
        for (size_t c = 0; c < chart.Curves().size(); ++c) {
            const std::string& name = chart.Curves()[c].VarName;
            int slot = race->Parser().IndexOfParam(name);
            float want = name == kDepthCurve ? rec.Height : slot >= 0 ? rec.measures[size_t(slot)] : NAN;
            float got = s.Value(c, i);
            // A column a later column list added is missing before it, where
            // the run model reads 0.
            if (want == kNoValue || std::isnan(want))
                Check(std::isnan(got));
            else
                Check(std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(want) ||
                      (std::isnan(got) && want == 0));
        }
        ++i;
    }
    Check(i == s.Size());
    for (size_t c = 0; c < chart.Curves().size(); ++c) {
        TMinMax want;
        for (size_t j = 0; j < s.Size(); ++j) want.Add(s.Value(c, j));
        TMinMax got = s.Extremes(c, 0, s.Size());
        Check(!want.Empty());  // a curve without any value is left out
        Check(got.Min == want.Min && got.Max == want.Max);
    }
    const TPlotSeries& d = chart.Series(TPlotIndex::Depth);
    Check(d.Size() <= s.Size());
    for (size_t j = 1; j < d.Size(); ++j) Check(d.Depth(j) > d.Depth(j - 1));

    // The rig states told from the curves: stretches in time order, and the
    // bit's depth, where known, below the surface, its extremes its samples'.
    chart.TellRigStates(TRigStateSettings{});
    const auto& states = chart.States();
    for (size_t j = 0; j < states.size(); ++j) {
        Check(states[j].Start <= states[j].Stop && states[j].State < kRigStateCount);
        if (j > 0) Check(states[j - 1].Stop <= states[j].Start);
    }
    const int bit = chart.CurveIndex(kBitDepthCurve);
    Check((bit >= 0) == !states.empty());
    if (bit >= 0) {
        TMinMax want;
        for (size_t j = 0; j < s.Size(); ++j) {
            const float v = s.Value(size_t(bit), j);
            Check(std::isnan(v) || v >= 0);
            want.Add(v);
        }
        TMinMax got = s.Extremes(size_t(bit), 0, s.Size());
        Check(got.Min == want.Min && got.Max == want.Max);
    }
    return 0;
}
