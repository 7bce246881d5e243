#!/usr/bin/env bash
# The package test: makes the .deb from a built release tree (lintian errors
# fail it), checks its control data and files, unpacks it into a scratch root
# and runs the installed programs from there as a user would: `qdtool tree` on
# the installed sample data, the plug-ins found by `qdtool verbs`, and a first
# start of Quendel (offscreen) that copies the sample data, opens its main
# window on it and ends cleanly, saving its settings.
#   packaging/tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$build/package-test
rm -rf "$scratch"
mkdir -p "$scratch"
fail() {
  echo "package test: $*" >&2
  exit 1
}

deb=$("$here/make-deb.sh" "$build" "$scratch" | tail -n 1)
echo "package: $deb"

# ---- control data: computed dependencies, Calc recommended --------------------
control=$(dpkg-deb --field "$deb")
echo "$control"
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libstdc++6 libicu72 libqt6widgets6 libqt6svg6 libboost-locale; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -q libreoffice <<<"$depends" && fail "LibreOffice must only be recommended: $depends"
dpkg-deb --field "$deb" Recommends | grep -q libreoffice-calc || fail "libreoffice-calc is not recommended"

# ---- the files ---------------------------------------------------------------
dpkg-deb --contents "$deb" >"$scratch/contents.txt"
root=$scratch/root
dpkg -x "$deb" "$root"
for f in usr/bin/Quendel usr/bin/qdtool \
  usr/lib/quendel/libqdcore.so usr/lib/quendel/libqduno.so usr/lib/quendel/plugins/qd_Ops.so usr/lib/quendel/plugins/qd_Plot.so \
  usr/share/quendel/plots/Бурение.json \
  usr/share/quendel/racep.cfg usr/share/quendel/holep.cfg \
  usr/share/quendel/templates/ru/opers.xls usr/share/quendel/templates/en/opers.xls \
  usr/share/quendel/locale/en/LC_MESSAGES/default.mo usr/share/quendel/help/index.html \
  usr/share/applications/org.quendel.Quendel.desktop usr/share/metainfo/org.quendel.Quendel.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/org.quendel.Quendel.svg \
  usr/share/icons/hicolor/48x48/apps/org.quendel.Quendel.png \
  usr/share/icons/hicolor/256x256/apps/org.quendel.Quendel.png \
  usr/share/man/man1/qdtool.1.gz usr/share/man/man1/Quendel.1.gz \
  usr/share/doc/quendel/copyright usr/share/doc/quendel/changelog.gz; do
  [ -s "$root/$f" ] || fail "missing from the package: /$f"
done
# The sample data as in the sources, and nothing from the build tree's own copy.
diff -r "$here/../sample/data" "$root/usr/share/quendel/sample" >/dev/null ||
  fail "the installed sample data differs from sample/data"
# Every command of qdtool has its section in the manual page.
zcat "$root/usr/share/man/man1/qdtool.1.gz" | grep -q '^\.SS "qdtool tree"' || fail "qdtool.1 lacks its commands"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/org.quendel.Quendel.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.quendel.Quendel.metainfo.xml"
fi

# Run paths relative to the files: the libraries resolve from the scratch
# root without LD_LIBRARY_PATH.
for elf in usr/bin/Quendel usr/bin/qdtool usr/lib/quendel/plugins/qd_Ops.so usr/lib/quendel/libqduno.so; do
  deps=$(env -u LD_LIBRARY_PATH ldd "$root/$elf")
  grep -q "not found" <<<"$deps" && fail "/$elf: $(grep 'not found' <<<"$deps")"
  core=$(awk '$1 == "libqdcore.so" {print $3}' <<<"$deps")
  [ -n "$core" ] && [ "$(readlink -f "$core")" = "$root/usr/lib/quendel/libqdcore.so" ] ||
    fail "/$elf does not find libqdcore.so in /usr/lib/quendel: $deps"
done

# ---- the installed programs, with a home of their own ---------------------------
home=$scratch/home
mkdir -p "$home"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset LD_LIBRARY_PATH
qdtool=$root/usr/bin/qdtool

"$qdtool" tree "$root/usr/share/quendel/sample" --json >"$scratch/tree.json"
python3 - "$scratch/tree.json" <<'PY'
import json, sys
tree = json.load(open(sys.argv[1]))
holes = [h for a in tree["areas"] for h in a["holes"]]
runs = [r for h in holes for r in h["runs"]]
assert len(tree["areas"]) >= 2 and len(holes) >= 2 and runs, "the installed sample holds too little"
print(f"qdtool tree: {len(tree['areas'])} areas, {len(holes)} holes, {len(runs)} runs")
PY
hole=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["areas"][0]["holes"][0]["path"])' "$scratch/tree.json")
"$qdtool" verbs "$hole" --json >"$scratch/verbs.json"
grep -q '"qd_Ops.so"' "$scratch/verbs.json" || fail "qdtool verbs finds no installed plug-in: $(cat "$scratch/verbs.json")"

# The first start: no settings yet; the sample is copied to the user's data
# directory and opened there. SIGTERM then ends the program as "Выход" does.
"$root/usr/bin/Quendel" >"$scratch/quendel.log" 2>&1 &
pid=$!
user_sample=$XDG_DATA_HOME/quendel/sample
for _ in $(seq 300); do
  [ -d "$user_sample" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -d "$user_sample" ] || fail "no copy of the sample data in $user_sample: $(cat "$scratch/quendel.log")"
sleep 2  # the main window shows the tree
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "Quendel ended with status $status: $(cat "$scratch/quendel.log")"
diff -r "$root/usr/share/quendel/sample" "$user_sample" >/dev/null || fail "the user's sample differs from the installed one"
settings=$XDG_CONFIG_HOME/quendel/Quendel.ini
[ -f "$settings" ] || fail "Quendel wrote no settings at $settings"
tr -d '\r' <"$settings" >"$scratch/settings.txt"
grep -qx "путь=$user_sample" "$scratch/settings.txt" || fail "the data directory is not the user's sample: $(cat "$settings")"
grep -qx "путь_отчетов=$home/Quendel" "$scratch/settings.txt" || fail "the reports directory is not ~/Quendel: $(cat "$settings")"
[ ! -e "$root/usr/bin/Quendel.ini" ] || fail "settings written into the installation's bin/"

# A report from the user's copy through the installed templates and office
# module: saved to the reports directory of the settings and handed to the
# desktop's opener (a stand-in here that notes what it is given). Needs Calc.
if "$qdtool" --help | grep -q '^  report ' && [ -x /usr/lib/libreoffice/program/soffice ]; then
  "$qdtool" tree "$user_sample" --json >"$scratch/user-tree.json"
  report_hole=$(python3 -c 'import json, sys
holes = [h for a in json.load(open(sys.argv[1]))["areas"] for h in a["holes"]]
print(max(holes, key=lambda h: len(h["runs"]))["path"])' "$scratch/user-tree.json")
  mkdir -p "$scratch/opener"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$scratch/opened.txt" >"$scratch/opener/xdg-open"
  chmod +x "$scratch/opener/xdg-open"
  PATH=$scratch/opener:$PATH DISPLAY=:quendel-test "$qdtool" report "$report_hole" --json >"$scratch/report.json" ||
    fail "qdtool report failed on $report_hole"
  report=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["file"])' "$scratch/report.json")
  [ -s "$report" ] && [ "$(dirname "$report")" = "$home/Quendel" ] || fail "no report in ~/Quendel: $report"
  for _ in $(seq 50); do
    grep -qxF "$report" "$scratch/opened.txt" 2>/dev/null && break
    sleep 0.1
  done
  grep -qxF "$report" "$scratch/opened.txt" 2>/dev/null || fail "the report was not handed to xdg-open"
  echo "report: $report"
fi
echo "package test: passed ($(wc -l <"$scratch/contents.txt") entries in the package)"
