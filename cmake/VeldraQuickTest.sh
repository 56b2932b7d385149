#!/usr/bin/env bash
# Runs one Qt Quick Test program on a display of its own: the CTest command
# of every QML test (see veldra_add_quick_test in Veldra.cmake).
#
#   VeldraQuickTest.sh <program> [program arguments...]
#
# The program runs under `xvfb-run -a` on the xcb platform, with Mesa's
# llvmpipe through OpenGL, scale factor 1, locale C.UTF-8 and a temporary HOME (and XDG folders inside it) that is
# removed afterwards, so nothing of the user's settings or caches is read or
# written. A second Xvfb that starts at the same moment can take the display
# number xvfb-run chose; the run is then tried again, up to three times.
# Exits 77 (skipped) when xvfb-run is not installed.
set -uo pipefail

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed (Debian package xvfb): QML test skipped"
  exit 77
fi

home="$(mktemp -d "${TMPDIR:-/tmp}/veldra-qml-home.XXXXXX")"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home"
export XDG_RUNTIME_DIR="$home/runtime"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export QSG_RHI_BACKEND=opengl
export QT_SCALE_FACTOR=1
# QML timers and animations follow the wall clock, not the frame count
# (software rendering outruns 60 frames a second and would speed them up).
export QSG_USE_SIMPLE_ANIMATION_DRIVER=1 QSG_RENDER_LOOP=basic
export QT_AUTO_SCREEN_SCALE_FACTOR=0
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QUICK_BACKEND QT_STYLE_OVERRIDE QT_QUICK_CONTROLS_STYLE
# In the sanitizer build, Mesa's llvmpipe runs code it compiled at run time,
# and what that code allocates for the life of the process has no library name
# a leak suppression could match: leak checking is off for QML tests there
# (address and undefined-behaviour checks stay on).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

for attempt in 1 2 3; do
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@" 2>"$home/stderr"
  status=$?
  cat "$home/stderr" >&2
  if [ "$status" -ne 0 ] && grep -q "Xvfb failed to start" "$home/stderr"; then
    echo "VeldraQuickTest.sh: Xvfb did not start (attempt $attempt)" >&2
    sleep 1
    continue
  fi
  exit "$status"
done
exit 1
