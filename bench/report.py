#!/usr/bin/python3
"""Prints every speed and memory figure of the benchmark suite beside its target.

Reads the JSON files that Google Benchmark wrote (one per program) from the
directory given as the only argument. Ratios are taken between benchmarks of the
same run, so they do not depend on how fast the machine is today.
"""
import json
import os
import sys

# How each figure is measured: (title, program, kind, arguments, limit).
#   ratio:   time of the first benchmark / time of the second, at most the limit
#            (a limit of None shows the ratio without a target)
#   counter: a counter of one benchmark, at most the limit
#   atleast: a counter of one benchmark, at least the limit
#   time:    the time of one benchmark's iteration, at most the limit (seconds)
TARGETS = [
    ("Run load, new format, 1,000,000 records x 57, vs reading the bytes",
     "race_bench", "ratio", ("BM_NewLoad", "BM_NewReadBytes"), 2.0),
    ("Run load, old format, 1,000,000 records, vs reading the bytes",
     "race_bench", "ratio", ("BM_OldLoad", "BM_OldReadBytes"), 2.0),
    # The page-cache read limit: the same file read through a reused 4 MB buffer
    # in the same run. Memory as resident bytes, which see directly mapped stores.
    ("Run load, new format, vs reading through a reused 4 MB buffer",
     "race_bench", "ratio", ("BM_NewLoad", "BM_NewReadChunks"), 4.0),
    ("Run load, old format, vs reading through a reused 4 MB buffer",
     "race_bench", "ratio", ("BM_OldLoad", "BM_OldReadChunks"), 4.0),
    # The first load of a process: the store is a fresh mapping that the system
    # clears before it is written (a reload reuses the store dropped last).
    ("Run load into a fresh store, new format, vs reading through a reused 4 MB buffer",
     "race_bench", "ratio", ("BM_NewLoadFresh", "BM_NewReadChunks"), None),
    ("Run load into a fresh store, old format, vs reading through a reused 4 MB buffer",
     "race_bench", "ratio", ("BM_OldLoadFresh", "BM_OldReadChunks"), None),
    ("Run load, new format, resident bytes per record",
     "race_bench", "counter", ("BM_NewLoad", "resident_bytes_per_record"), 250),
    ("Run load, old format, resident bytes per record",
     "race_bench", "counter", ("BM_OldLoad", "resident_bytes_per_record"), 250),
    ("Statistics of all 57 parameters, vs the load itself",
     "race_bench", "ratio", ("BM_NewStats57", "BM_NewLoad"), 1.0),
    ("Tree discovery, 2,000 holes x 20 run files, vs find -type f",
     "tree_bench", "ratio", ("BM_TreeDiscovery", "BM_FindListing"), 3.0),
    ("Measurements file load, 1,000,000 records x 57, vs reading the bytes",
     "mfiles_bench", "ratio", ("BM_LoadModel", "BM_ReadFileBytes"), 2.0),
    ("Measurements file load and statistics of every column, vs reading through a reused 4 MB buffer",
     "mfiles_bench", "ratio", ("BM_LoadModelStats", "BM_ReadChunks"), 5.0),
    ("Measurements file statistics of every column alone, vs reading through a reused 4 MB buffer",
     "mfiles_bench", "ratio", ("BM_ColumnStats", "BM_ReadChunks"), None),
    ("Measurements file memory, vs the values' own size",
     "mfiles_bench", "counter", ("BM_LoadModel", "memory/values"), 1.3),
    ("Measurements file save, vs writing the same bytes",
     "mfiles_bench", "ratio", ("BM_SaveModel", "BM_WriteFileAtomic"), 2.0),
    ("opers.bin load, 100,000 operations, vs reading the bytes",
     "ops_bench", "ratio", ("BM_JournalLoad", "BM_RawRead"), 3.0),
    ("opers.bin save, 100,000 operations, vs writing the bytes",
     "ops_bench", "ratio", ("BM_JournalSave", "BM_RawWrite"), 3.0),
] + [
    (f"{rule}, 100,000 vs 10,000 operations",
     "ops_bench", "ratio", (f"BM_{rule}/100000", f"BM_{rule}/10000"), 12.0)
    for rule in ("Pack", "Slice")
] + [
    # Both stay near a millisecond at 100,000 operations, where the working set
    # leaves the processor's cache; a quadratic rule would take 100x.
    (f"{rule}, 100,000 vs 10,000 operations",
     "ops_bench", "ratio", (f"BM_{rule}/100000", f"BM_{rule}/10000"), 20.0)
    for rule in ("MakeContinuous", "RemoveOp")
] + [
    # Rows per second, code-page conversion included (Google Benchmark's items_per_second).
    ("LAS read, 100,000 rows x 20 curves, rows per second",
     "las_bench", "atleast", ("BM_LasRead", "rows_per_second"), 1.7e6),
    ("LAS write, 100,000 rows x 20 curves, rows per second",
     "las_bench", "atleast", ("BM_LasWriteFile", "rows_per_second"), 1.1e6),
    # Text and numbers converted: no reader or writer does that at memory speed,
    # so the least either must do is converting the same numbers in one buffer.
    ("LAS read, 100,000 rows x 20 curves, vs the same numbers read by std::from_chars",
     "las_bench", "ratio", ("BM_LasRead", "BM_LasFromChars"), 1.5),
    ("LAS write, 100,000 rows x 20 curves, vs the same numbers written by std::to_chars",
     "las_bench", "ratio", ("BM_LasWriteFile", "BM_LasToChars"), 1.5),
    # qdtool as a process, end to end.
    ("qdtool tree --spans --json, runs of 1,000,000 records (both formats), vs dd bs=4M of both",
     "cli_bench", "ratio", ("BM_CliTreeSpans", "BM_DdBothRuns"), 6.0),
    ("qdtool tree --json, 2,000 holes x 20 run files, vs find -type f",
     "cli_bench", "ratio", ("BM_CliTreeJson", "BM_FindTree"), 3.0),
    ("qdtool tree (text), 2,000 holes x 20 run files, vs find -type f",
     "cli_bench", "ratio", ("BM_CliTreeText", "BM_FindTree"), None),
    # The balance of calendar time of an area, each run reading the data directory afresh.
    ("qdtool balance --area, 2,000 holes with journals, seconds",
     "balance_bench", "counter", ("BM_CliAreaBalance/0", "seconds"), 1.0),
    ("qdtool balance --area, 2,000 holes with journals and 20 runs without records each, seconds",
     "balance_bench", "counter", ("BM_CliAreaBalance/1", "seconds"), None),
    ("Balance of the journals of 2,000 holes (runs beside them not read), seconds",
     "balance_bench", "counter", ("BM_AreaJournalsBalance", "seconds"), 1.0),
    ("Balance with metres and speeds, 10 holes x 4 runs, vs loading the runs' records",
     "balance_bench", "ratio", ("BM_AreaBalanceWithMetres", "BM_AreaRunsLoad"), 1.2),
    ("Hole journal rebuilt from 20 runs, vs loading their records",
     "journal_bench", "ratio", ("BM_HoleJournalRebuild", "BM_HoleRunsLoad"), None),
    # The journal window on 100,000 operations: the longest event-loop stall
    # (10 ms heartbeat) of each step, and the step's own processor time.
] + [
    (f"Journal window, 100,000 operations, {what}: {label}",
     "opswindow_bench", "counter", (bm, counter), 50)
    for what, bm in (("open (opers.bin read)", "BM_WindowOpen"),
                     ("day filter switched", "BM_WindowDayFilter"),
                     ("scrolled to the end", "BM_WindowScrollToEnd"))
    for label, counter in (("longest stall, ms", "max_stall_ms"),
                           ("step processor time, ms", "max_step_cpu_ms"))
] + [
    # The main window expanding a hole of two runs of 1,000,000 records each.
    ("Window: both run spans shown (worker), vs qdtool tree --spans",
     "window_spans_bench", "ratio", ("BM_WindowSpans/1", "BM_CliSpans"), 1.5),
    ("Window: longest event-loop stall while spans are taken (worker), ms",
     "window_spans_bench", "counter", ("BM_WindowSpans/1", "max_stall_ms"), 100),
    ("Window: longest event-loop stall, spans on the window's thread, ms",
     "window_spans_bench", "counter", ("BM_WindowSpans/0", "max_stall_ms"), None),
    ("Window: longest stall of the idle window (the machine's own noise), ms",
     "window_spans_bench", "counter", ("BM_IdleHeartbeat", "max_stall_ms"), None),
    # The main window's tree: searched on a worker while the window goes on,
    # and narrowed by its find field.
    ("Window: longest event-loop stall, opened on 2,000 holes x 20 runs until the tree shows, ms",
     "window_tree_bench", "counter", ("BM_OpenStall/0", "max_stall_ms"), 100),
    ("Window: longest event-loop stall, opened on the whole file system (/) until the tree shows, ms",
     "window_tree_bench", "counter", ("BM_OpenStall/1", "max_stall_ms"), 100),
    ("Window: longest event-loop stall, 2,000 holes x 20 runs reloaded, ms",
     "window_tree_bench", "counter", ("BM_ReloadStall/0", "max_stall_ms"), 100),
] + [
    (f"Window: find in 2,000 holes x 20 runs, {what}, until the tree repainted, ms",
     "window_tree_bench", "counter", (f"BM_FindKey/{arg}", "max_ms"), 50)
    for arg, what in ((0, "first character typed"), (1, "second character typed"), (2, "Esc clearing the field"))
] + [
    # Rig states: one pass over the records in memory against reading them;
    # the audit of a hole on the processors the benchmark may use (two for the
    # figure: taskset -c 12,13), wall-clock seconds.
    ("Rig states and flat-time indicators, 1,000,000 records, vs that run's load",
     "rigstate_bench", "ratio", ("BM_RigStates", "BM_RigLoad"), 1.0),
    ("Audit of a hole of 20 runs x 100,000 records, wall-clock seconds",
     "rigstate_bench", "counter", ("BM_AuditHole", "wall_seconds"), 2.0),
    # Real time: the office process does the work.
    ("Journal report, 1,000 operations over 30 days in Calc, fast fill vs cursor route",
     "report_bench", "ratio", ("BM_FillFast", "BM_FillCursor"), 1 / 25),
    ("Journal report, fast fill and cursor route give identical cells (1 = yes)",
     "report_bench", "atleast", ("BM_FillFast", "identical"), 1),
    # The run chart on the 1,000,000-record run, 18 curves of its 57 columns.
    # The chart reads the run file itself and builds its envelopes in that
    # pass, against the run's own load (both into memory the last one left).
    ("Chart: run file read into its curves (the default layout's 18, and the block position the rig states need) with their envelopes in one pass, vs the run's load",
     "plot_bench", "ratio", ("BM_PlotEnvelopes", "BM_PlotRunLoad"), 1.3),
    ("Chart: the same into fresh memory (first chart of a process), vs the run's first load",
     "plot_bench", "ratio", ("BM_PlotEnvelopesFresh", "BM_PlotRunLoadFresh"), None),
    ("Chart: envelope memory, vs the run's resident record store",
     "plot_bench", "counter", ("BM_PlotEnvelopes", "envelope_share"), 0.25),
    ("Chart: first complete picture, from the run file",
     "plot_bench", "time", ("BM_PlotFirstPicture",), 0.300),
] + [
    (f"Chart: one frame zooming or panning against {index}",
     "plot_bench", "time", (f"BM_PlotFrame/{arg}",), 0.016)
    for arg, index in ((0, "time"), (1, "depth"))
] + [
    ("Chart: longest event-loop stall while frames are drawn (10 ms heartbeat), ms",
     "plot_bench", "counter", ("BM_PlotFramesHeartbeat", "max_stall_ms"), 50),
    ("qdtool plot, one PDF page, vs qdtool file of the same run",
     "plot_bench", "ratio", ("BM_QdtoolPlotOnePage", "BM_QdtoolFile"), 3.0),
    ("qdtool plot, ten PDF pages, vs qdtool file of the same run",
     "plot_bench", "ratio", ("BM_QdtoolPlotTenPages", "BM_QdtoolFile"), 3.0),
    # An area of 20 holes x 20 runs x 100,000 records (about 10 GB, warm page
    # cache), the benchmark on two cores.
    ("Time-depth chart of an area of 20 x 20 x 100,000 records on screen, two cores",
     "timedepth_bench", "time", ("BM_TimeDepthWindow",), 3.0),
    ("Time-depth window: longest event-loop stall while the area is read, ms",
     "timedepth_bench", "counter", ("BM_TimeDepthWindow", "max_stall_ms"), 50),
    ("Time-depth: the area's holes read alone, two cores",
     "timedepth_bench", "time", ("BM_TimeDepthRead",), None),
]


def plain_name(name):
    """The name without the run options Google Benchmark appends
    ("BM_Load/iterations:5" gives "BM_Load"; "BM_Pack/10000" stays)."""
    options = ("real_time", "process_time", "manual_time")
    return "/".join(p for p in name.split("/") if ":" not in p and p not in options)


def load(directory):
    runs = {}
    for name in sorted(os.listdir(directory)):
        if not name.endswith(".json"):
            continue
        program = name[:-len(".json")]
        try:
            with open(os.path.join(directory, name), encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{name}: cannot read: {e}", file=sys.stderr)
            continue
        entries = {}
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            entries[plain_name(b["name"])] = b
        runs[program] = entries
    return runs


UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


# Times compared: the process's CPU time (user and system), which a busy machine
# shared with others leaves fair; real time where a child process or another
# thread does the work (the office fills the report; the window's spans come
# from a worker while the window's own thread waits; the chart benchmark runs
# qdtool as a child, and its window figures are what the user waits for).
REAL_TIME_PROGRAMS = {"tree_bench", "window_spans_bench", "window_tree_bench", "cli_bench", "report_bench",
                      "plot_bench", "timedepth_bench"}


def seconds(b, clock="cpu_time"):
    return b[clock] * UNITS[b.get("time_unit", "ns")]


def fmt_time(s):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6)):
        if s >= scale:
            return f"{s / scale:.3g} {unit}"
    return f"{s / 1e-9:.3g} ns"


def measure(runs, program, kind, args):
    """Returns (measured text, value compared with the limit) or raises KeyError."""
    entries = runs[program]
    if kind == "ratio":
        clock = "real_time" if program in REAL_TIME_PROGRAMS else "cpu_time"
        a, b = (seconds(entries[n], clock) for n in args)
        return f"{a / b:.2f}x ({fmt_time(a)} / {fmt_time(b)})", a / b
    if kind == "time":
        clock = "real_time" if program in REAL_TIME_PROGRAMS else "cpu_time"
        s = seconds(entries[args[0]], clock)
        return fmt_time(s), s
    if kind in ("counter", "atleast"):
        name, counter = args
        v = entries[name][counter]
        return f"{v:,.3g}", v
    raise ValueError(kind)


def report(runs, targets=TARGETS, out=sys.stdout):
    """Prints the table; returns the number of targets missed or not measured."""
    rows = []
    failures = 0
    for title, program, kind, args, limit in targets:
        try:
            text, value = measure(runs, program, kind, args)
        except KeyError as e:
            why = f"{e.args[0]} missing" if program in runs else "did not run"
            rows.append((title, f"not measured ({program}: {why})", "", "MISSING"))
            failures += 1
            continue
        if limit is None:
            rows.append((title, text, "no target", "info"))
            continue
        met = value >= limit if kind == "atleast" else value <= limit
        if kind == "time":
            target = "<= " + fmt_time(limit)
        else:
            target = (">= " if kind == "atleast" else "<= ") + (f"{limit:,.3g}" + ("x" if kind == "ratio" else ""))
        rows.append((title, text, target, "met" if met else "MISSED"))
        failures += not met
    widths = [max(len(r[i]) for r in rows + [("Figure", "Measured", "Target", "")]) for i in range(3)]
    line = f"{{:<{widths[0]}}}  {{:<{widths[1]}}}  {{:<{widths[2]}}}  {{}}"
    print(line.format("Figure", "Measured", "Target", "Status"), file=out)
    for r in rows:
        print(line.format(*r), file=out)
    return failures


def main():
    args = sys.argv[1:]
    present_only = "--present-only" in args  # only the programs that ran
    args = [a for a in args if a != "--present-only"]
    if len(args) != 1:
        print("usage: report.py [--present-only] RESULTS_DIR", file=sys.stderr)
        return 2
    runs = load(args[0])
    targets = [t for t in TARGETS if t[1] in runs] if present_only else TARGETS
    failures = report(runs, targets)
    measured = sum(1 for t in targets if t[4] is not None)
    print(f"\n{measured - failures} of {measured} targets met (a missing benchmark counts as missed)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
