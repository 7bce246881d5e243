#!/usr/bin/env bash
# Crash-injection soak: every write-back killed at random moments TRIALS times
# (default 2000) and run out of room TRIALS/3 times on a tmpfs and as many times
# under a file-size limit, then one table line per path (the report's save starts
# an office per trial and gets TRIALS/24 kill trials). Uses the release tree
# (scripts/build.sh release first). QD_CRASH_SEED repeats a run.
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-2000}
bin=build/release/bin/reliability_tests
[ -x "$bin" ] || { echo "build the release tree first: $bin is missing" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
QD_CRASH_TRIALS=$trials "$bin" --gtest_filter='WriteBacks/CrashInjection.*' >"$log" 2>&1 || status=$?
grep -E 'QD_CRASH_SEED|FAILED|Failure' "$log" | head -40 || true
printf '%-48s %7s %7s %7s %8s %7s %7s %7s %7s %9s %6s\n' path kills old new finished tmpfs failed fsize failed leftovers losses
grep '^CRASH-TALLY' "$log" | python3 -c '
import sys, collections
rows = collections.OrderedDict()
for line in sys.stdin:
    line = line.strip()[len("CRASH-TALLY "):]
    path, rest = line.split(" kills=", 1)
    name = path[len("path="):]
    fields = dict(kv.split("=") for kv in ("kills=" + rest).split())
    row = rows.setdefault(name, collections.Counter())
    row.update({k: int(v) for k, v in fields.items()})
for name, r in rows.items():
    print("%-48s %7d %7d %7d %8d %7d %7d %7d %7d %9d %6d" % (name, r["kills"], r["killed_old"], r["killed_new"],
          r["finished"], r["tmpfs"], r["tmpfs_failed"], r["fsize"], r["fsize_failed"], r["leftovers"], r["losses"]))
'
exit $status
