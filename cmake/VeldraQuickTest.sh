#!/usr/bin/env bash
# Runs one Qt Quick Test program on a display of its own: the CTest command
# of every QML test (see veldra_add_quick_test in Veldra.cmake).
#
#   VeldraQuickTest.sh <program> [program arguments...]
#
# The program runs on an Xvfb display of its own on the xcb platform, with Mesa's
# llvmpipe through OpenGL, scale factor 1, locale C.UTF-8 and a temporary
# HOME (and XDG folders inside it) that is removed afterwards, so nothing of
# the user's settings or caches is read or written; the temporary folder
# (TMPDIR) is inside it too, and a run that leaves anything there fails.
# The script starts Xvfb itself (not through xvfb-run, which leaves its Xvfb
# running when it gives up waiting for a slow start on a busy machine): it
# takes a free display number from a random place in 100-499 (test programs
# that CTest starts together would otherwise all pick the same one, and all
# but one server fail), waits until the server says it is ready
# (-displayfd), tries again from another random place after a short random
# pause when its server did not start, and stops its server on every exit,
# so no test leaves a
# display server behind. Exits 77 (skipped) when Xvfb is not installed.
# The screen is 1920 × 1080 at 24 bits, or what VELDRA_TEST_SCREEN says in
# Xvfb's form (WIDTHxHEIGHTxDEPTH, as 1280x800x24) for a test of a smaller one.
#
# Every test draws with one font of its own, whatever fonts the machine has
# and whatever its fontconfig settings say: FONTCONFIG_FILE names a
# configuration written here that knows only the files of "Liberation Sans"
# (Debian package fonts-liberation2, which scripts/setup installs), answers
# every family with it and fixes the rendering settings; VELDRA_TEST_FONT
# names its regular face, which the program's main (VELDRA_QUICK_TEST_MAIN)
# loads and makes the application font (VELDRA_TEST_FONT_FAMILY names the
# family). Fails when those files are missing.
set -uo pipefail

screen="${VELDRA_TEST_SCREEN:-1920x1080x24}"
if ! [[ "$screen" =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then
  echo "VeldraQuickTest.sh: VELDRA_TEST_SCREEN is \"$screen\", not WIDTHxHEIGHTxDEPTH" >&2
  exit 1
fi

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
  echo "Xvfb or xauth is not installed (Debian packages xvfb, xauth): QML test skipped"
  exit 77
fi

font_dir=/usr/share/fonts/truetype/liberation2
font_family="Liberation Sans"
font_faces=(LiberationSans-Regular LiberationSans-Bold LiberationSans-Italic LiberationSans-BoldItalic)
for face in "${font_faces[@]}"; do
  if [ ! -f "$font_dir/$face.ttf" ]; then
    echo "VeldraQuickTest.sh: $font_dir/$face.ttf is missing: install fonts-liberation2 (scripts/setup)" >&2
    exit 1
  fi
done

home="$(mktemp -d "${TMPDIR:-/tmp}/veldra-qml-home.XXXXXX")"
xvfb_pid=
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  fi
}
trap 'stop_xvfb; rm -rf "$home"' EXIT
# A stop request ends the test program at once, then the display (EXIT trap).
prog_pid=
trap '[ -z "$prog_pid" ] || kill "$prog_pid" 2>/dev/null; exit 143' TERM INT
mkdir "$home/fonts"
for face in "${font_faces[@]}"; do
  ln -s "$font_dir/$face.ttf" "$home/fonts/$face.ttf"
done
xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$1"; }
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  echo "  <dir>$(xml "$home/fonts")</dir>"
  echo "  <cachedir>$(xml "$home/fontconfig-cache")</cachedir>"
  for generic in sans-serif serif monospace; do
    echo "  <alias binding=\"same\"><family>$generic</family><prefer><family>$font_family</family></prefer></alias>"
  done
  echo '  <match target="font">'
  echo '    <edit name="antialias" mode="assign"><bool>true</bool></edit>'
  echo '    <edit name="hinting" mode="assign"><bool>true</bool></edit>'
  echo '    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>'
  echo '    <edit name="autohint" mode="assign"><bool>false</bool></edit>'
  echo '    <edit name="rgba" mode="assign"><const>none</const></edit>'
  echo '    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>'
  echo '    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>'
  echo '  </match>'
  echo '</fontconfig>'
} >"$home/fonts.conf"
export FONTCONFIG_FILE="$home/fonts.conf"
unset FONTCONFIG_PATH FONTCONFIG_SYSROOT
export VELDRA_TEST_FONT="$home/fonts/${font_faces[0]}.ttf" VELDRA_TEST_FONT_FAMILY="$font_family"
mkdir -m 700 "$home/runtime"
# The temporary folder too is the run's own: what a test leaves there fails it.
mkdir "$home/tmp"
export TMPDIR="$home/tmp"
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
# Nothing of a desktop's theme or font resolution either.
unset QT_QPA_PLATFORMTHEME QT_FONT_DPI QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING \
  QT_SCALE_FACTOR_ROUNDING_POLICY XDG_CURRENT_DESKTOP DESKTOP_SESSION
# In the sanitizer build, Mesa's llvmpipe runs code it compiled at run time,
# and what that code allocates for the life of the process has no library name
# a leak suppression could match: leak checking is off for QML tests there
# (address and undefined-behaviour checks stay on).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Whether a display number is taken: its lock file, its socket file, or its
# abstract socket (which has no file, and which a server can still hold while
# its files are already gone) in this network namespace.
display_taken() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# Starts Xvfb on a free display, the first one from a random number in
# 100-499 up, with its own authority file; answers 0 once the server is ready
# (DISPLAY and XAUTHORITY set), 1 when it did not start.
start_xvfb() {
  local display=$((100 + RANDOM % 400))
  while display_taken "$display"; do
    display=$((display + 1))
  done
  local auth="$home/Xauthority" ready="$home/xvfb-ready"
  rm -f "$auth" "$ready"
  xauth -q -f "$auth" add ":$display" . "$(mcookie)" || return 1
  Xvfb ":$display" -screen 0 "$screen" -nolisten tcp -auth "$auth" -displayfd 3 \
    3>"$ready" 2>"$home/xvfb.log" >/dev/null </dev/null &
  xvfb_pid=$!
  # The server writes its display number to -displayfd once it accepts clients.
  local waited=0
  until [ -s "$ready" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$waited" -ge 1200 ]; then
      stop_xvfb
      return 1
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
  export DISPLAY=":$display" XAUTHORITY="$auth"
}

for attempt in 1 2 3 4 5 6 7 8 9 10; do
  if ! start_xvfb; then
    echo "VeldraQuickTest.sh: Xvfb did not start (attempt $attempt):" >&2
    cat "$home/xvfb.log" >&2
    sleep "0.$((RANDOM % 9 + 1))"
    continue
  fi
  "$@" &
  prog_pid=$!
  wait "$prog_pid"
  status=$?
  prog_pid=
  stop_xvfb
  left="$(find "$TMPDIR" -mindepth 1 -maxdepth 1)"
  if [ -n "$left" ]; then
    echo "VeldraQuickTest.sh: the tests left these in the temporary folder:" >&2
    echo "$left" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  exit "$status"
done
exit 1
