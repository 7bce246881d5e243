// A hole of small runs for the chart's tests, written as a station writes them.
#pragma once

#include "FileIO.h"
#include "GeoObj.h"
#include "RigScript.h"
#include "StationFixtures.h"
#include "misc.h"
#include "plugins.h"

#include <memory>
#include <string>
#include <vector>

namespace plotfx {

using namespace fixtures;

inline constexpr uint32_t kT0 = 1614643200;  // 2021-03-01 00:00:00 in station seconds

// The columns of the chart tests: hook load, weight on bit, total gas, and a
// column a station filled with "no value" only.
inline std::vector<Column> PlotColumns() {
    return {{"вес_на_крюке", "Вес на крюке", "т", "Вес", 0, 200},
            {"нагрузка", "Нагрузка на долото", "т", "Нагр", 0, 30},
            {"сумм_газ", "Суммарный газ", "%", "Газ", 0, 10},
            {"объем_емкости", "Объем в емкостях", "м3", "V", 0, 150}};
}

// Records every 5 s from kT0, with their depths; values: hook load i, weight
// on bit 10, gas 0.5, pit volume "no value".
inline std::vector<Record> RecordsAt(const std::vector<float>& depths, uint32_t start = kT0) {
    std::vector<Record> r;
    for (size_t i = 0; i < depths.size(); ++i)
        r.push_back({start + uint32_t(i) * 5, depths[i], 2, {float(i), 10, 0.5f, -32768}});
    return r;
}

// Twenty minutes of a rig, a record every 10 s, for the rig states: drilling,
// a connection, drilling, four stands pulled.
inline TRigScript RigStretch(uint32_t start = kT0) {
    TRigScript s(1500, start);
    s.Drill(30, 0.05, 60);
    s.Move(2, 1, true).Hold(3, true).Hold(6, false).Move(3, 25, false).Hold(4, false).Hold(2, true);
    s.Move(2, -1, true, 30).Drill(30, 0.05, 60);
    for (int i = 0; i < 4; ++i) s.Move(4, 25, true).Hold(2, false).Move(2, -25, false).Hold(1, false);
    return s;
}

// Writes hole "d/h" with run 1 of these records and builds its tree.
struct THoleFixture {
    TempDir dir;
    std::unique_ptr<TRoot> root;
    THole* hole = nullptr;

    void Write(const std::vector<std::vector<Record>>& runs) {
        dir.WriteText("d/h/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=Север\r\n");
        for (size_t i = 0; i < runs.size(); ++i)
            dir.Write("d/h/" + std::to_string(i + 1) + ".realtim", NewRunFile({}, PlotColumns(), runs[i]));
    }
    // Hole "d/h" with a run of each script, of these columns (kRigColumns).
    void WriteRig(const std::vector<TRigScript>& runs, const std::vector<std::string>& columns) {
        dir.WriteText("d/h/inpgti.ini", "[скважина]\r\nномер=7\r\nплощадь=Север\r\nнулевое_давление=1.5\r\n");
        std::vector<Column> described;
        for (const std::string& c : columns) described.push_back({c});
        for (size_t i = 0; i < runs.size(); ++i)
            dir.Write("d/h/" + std::to_string(i + 1) + ".realtim",
                      NewRunFile({}, described, runs[i].Records(columns)));
    }
    void Build() {
        root = std::make_unique<TRoot>(dir.Dir("d"));
        hole = dynamic_cast<THole*>(root->Items(0)->Items(0));
    }
};

// The chart plug-in as the program loads it from its plug-ins directory;
// null when it is not there. `plugins` keeps it loaded.
inline TBasePlugin* LoadPlotPlugin(TPluginHost* host, std::unique_ptr<TPlugins>& plugins) {
    plugins = LoadProgramPlugins(host, ProgramDir() + "plugins/", ProgramDir());
    for (int i = 0; i < plugins->Count(); ++i)
        if (ExtractFileName(plugins->FileName(i)) == "qd_Plot.so") return plugins->GetPlugin(i);
    return nullptr;
}

}  // namespace plotfx
