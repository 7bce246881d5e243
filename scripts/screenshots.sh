#!/usr/bin/env bash
# Renders the main window (a hole, then one of its runs), the settings dialog
# and the progress window on the bundled sample data, the journal window on
# one of its holes and the tree narrowed by its find field, to PNG files in
# docs/; and the pictures of the help, with the journal window, the about
# window and the language menu besides, in Russian into help/img/ and in
# English into help/en/img/. The sample is
# copied to a fixed place first, so that the pictures show the same paths on
# every machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
ninja -C build/release quendel_screenshots opswindow_shot plotwindow_shot tep_shot qdtool >/dev/null
place=/tmp/quendel-screenshots
shots() {
  rm -rf "$place"
  mkdir -p "$place/home"
  cp -r build/release/bin/sample "$place/Данные"
  HOME="$place/home" XDG_CONFIG_HOME="$place/home/.config" QT_QPA_PLATFORM=offscreen \
    build/release/bin/quendel_screenshots "$place/Данные" "$@"
}
shots docs
shots help/img ru
shots help/en/img en
# The tree narrowed by its find field in each language
# (docs/tree-filter-<lang>.png, shown in the help too).
shots docs ru --tree-filter "рейс 3"
shots docs en --tree-filter "run 3"
# The main window at its default size and maximised, and the settings dialog,
# in each language (docs/main-<lang>.png, main-max-<lang>.png,
# settings-<lang>.png and settings-app-<lang>.png, shown in the help too).
shots docs ru --windows
shots docs en --windows
rm -rf "$place"
# The journal window in each language (docs/journal-<lang>.png, shown in the
# help too), and after a delete.
for lang in ru en; do
  QT_QPA_PLATFORM=offscreen build/release/journal_plugin/opswindow_shot sample/data/yarsomovskoe/well942 docs \
    --lang "$lang"
done
QT_QPA_PLATFORM=offscreen build/release/journal_plugin/opswindow_shot sample/data/kedrovoe/well2901 docs --delete 10
# The chart window of a sample run against time (in each language) and depth
# (docs/plot-<index>-<lang>.png), its connection and the start of its trip out
# with the band of rig states and the bit's depth (docs/plot-states-<lang>.png),
# and the first page of its PDF at 2 hours a page (docs/plot-paper.png); the
# help shows them too.
scratch=$(mktemp -d)
for shot in "ru time" "ru depth" "en time"; do
  set -- $shot
  XDG_CONFIG_HOME="$scratch" QT_QPA_PLATFORM=offscreen build/release/plot_plugin/plotwindow_shot sample/data \
    kedrovoe/well1368/3.realtim docs --lang "$1" --index "$2"
done
for lang in ru en; do
  XDG_CONFIG_HOME="$scratch" QT_QPA_PLATFORM=offscreen build/release/plot_plugin/plotwindow_shot sample/data \
    kedrovoe/well1368/3.realtim docs --lang "$lang" --from "2024-07-06 17:25" --to "2024-07-06 18:15" \
    --name plot-states
done
build/release/bin/qdtool plot sample/data/kedrovoe/well1368/3.realtim --scale 2h --out "$scratch/plot.pdf" >/dev/null
pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$scratch/plot.pdf" docs/plot-paper
# The time-depth chart of the sample area Кедровое (its two holes, the best
# composite) in each language (docs/timedepth-<lang>.png), and its page from
# qdtool (docs/timedepth-paper.png).
for lang in ru en; do
  XDG_CONFIG_HOME="$scratch" QT_QPA_PLATFORM=offscreen build/release/plot_plugin/plotwindow_shot sample/data \
    kedrovoe docs --chart time-depth --lang "$lang"
done
build/release/bin/qdtool plot sample/data --area Кедровое --chart time-depth --out "$scratch/timedepth.pdf" >/dev/null
pdftoppm -png -r 80 -singlefile "$scratch/timedepth.pdf" docs/timedepth-paper
rm -rf "$scratch"
# The first page of the report "Баланс времени и ТЭП" of a sample area in each
# language (docs/tep-<lang>.png, shown in the help too), made by the report's
# own code in an office of its own and printed by LibreOffice.
scratch=$(mktemp -d)
for lang in ru en; do
  report=$(build/release/journal_plugin/tep_shot sample/data "$scratch/$lang" --area Кедровое --lang "$lang" \
    2>/dev/null | tail -1)
  soffice --headless --norestore "-env:UserInstallation=file://$scratch/profile" --convert-to pdf \
    --outdir "$scratch/$lang" "$report" >/dev/null 2>&1
  pdftoppm -png -r 90 -f 1 -l 1 -singlefile "${report%.xls}.pdf" "docs/tep-$lang"
done
rm -rf "$scratch"
