#!/usr/bin/env bash
# Fails when the program loads OpenCV's image codecs or video input at start:
# neither may be among the libraries the dynamic loader brings in before main
# (`ldd`); they come with the codecs plug-in on first use, and the plug-in is
# where they are.
#
#   program_loads_codecs_on_use.sh <build>/bin
set -uo pipefail
bin="$1"
command -v ldd >/dev/null 2>&1 || { echo "ldd is not installed"; exit 77; }
[ -x "$bin/lumerisdesk" ] || { echo "no program in $bin"; exit 1; }
[ -f "$bin/libcvcodecsplugin.so" ] || { echo "no codecs plug-in in $bin"; exit 1; }
codecs='libopencv_(imgcodecs|videoio)'
at_start="$(ldd "$bin/lumerisdesk")" || { echo "ldd failed on the program"; exit 1; }
echo "$(wc -l <<<"$at_start") libraries loaded before main"
if grep -Eq "$codecs" <<<"$at_start"; then
  echo "the program loads at start: $(grep -Eo "$codecs[^ ]*" <<<"$at_start" | tr '\n' ' ')"
  exit 1
fi
# Both lists are read whole before grep looks at them: with pipefail, a grep -q
# that stops at its first match would fail the pipe whenever ldd is still
# writing.
in_plugin="$(ldd "$bin/libcvcodecsplugin.so")" || { echo "ldd failed on the plug-in"; exit 1; }
if ! grep -Eq "$codecs" <<<"$in_plugin"; then
  echo "the plug-in does not bring the codecs"
  exit 1
fi
