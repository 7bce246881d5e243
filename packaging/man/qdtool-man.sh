#!/usr/bin/env bash
# Makes the manual page of qdtool from its own help: help2man turns
# `qdtool --help` into the page, and the help of every command is added as a
# section of its own.
#   qdtool-man.sh QDTOOL HELP2MAN VERSION INCLUDE.h2m OUT.1
set -euo pipefail
help2man=$2 version=$3 include=$4 out=$5
# Run by its bare name, so that the usage lines name "qdtool" and not a path of
# the build tree.
PATH=$(cd "$(dirname "$1")" && pwd):$PATH
qdtool=qdtool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Roff text of a help text shown as it is: backslashes doubled, lines that
# begin with a control character protected.
as_roff() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

{
  cat "$include"
  echo "[COMMANDS]"
  # The commands as the help lists them: the indented names after "SUBCOMMANDS:".
  "$qdtool" --help | awk 'tolower($0) ~ /^subcommands:/ {on = 1; next}
                          on && /^  [a-z]/ {print $1} on && /^$/ {on = 0}' |
    while read -r command; do
      echo ".SS \"qdtool $command\""
      echo ".nf"
      "$qdtool" "$command" --help | as_roff
      echo ".fi"
    done
} > "$work/qdtool.h2m"

"$help2man" --no-info --no-discard-stderr --version-string="$version" \
  --name="browse, inspect and convert drilling station data" \
  --include="$work/qdtool.h2m" --output="$out" "$qdtool"
grep -q '^\.SS "qdtool ' "$out" || { echo "qdtool-man.sh: no commands found in the help of $qdtool" >&2; exit 1; }
