#!/usr/bin/env bash
# Runs a command on a machine whose default fonts are switched: FONTCONFIG_FILE
# names a configuration of the machine's installed fonts (/usr/share/fonts)
# that answers every family asked for (sans-serif, serif, monospace and every
# named one) with "Liberation Mono" first, a family of other metrics than any
# machine's usual default. The switch is checked with fc-match before the
# command runs (a configuration that switched nothing would prove nothing);
# the command's exit status is the test's.
#
#   VeldraFontsSwitched.sh <command> [arguments...]
set -uo pipefail
switched="Liberation Mono"
if ! command -v fc-match >/dev/null 2>&1; then
  echo "VeldraFontsSwitched.sh: fc-match is missing: install fontconfig (scripts/setup)" >&2
  exit 1
fi
folder="$(mktemp -d "${TMPDIR:-/tmp}/veldra-fonts-switched.XXXXXX")"
trap 'rm -rf "$folder"' EXIT
cat >"$folder/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>$folder/cache</cachedir>
  <match target="pattern">
    <edit name="family" mode="prepend_first" binding="strong"><string>$switched</string></edit>
  </match>
</fontconfig>
CONF
export FONTCONFIG_FILE="$folder/fonts.conf"
unset FONTCONFIG_PATH FONTCONFIG_SYSROOT
for family in sans-serif serif monospace "Sans Serif" "DejaVu Sans" "Liberation Sans"; do
  found="$(fc-match -f '%{family[0]}' "$family")"
  if [ "$found" != "$switched" ]; then
    echo "VeldraFontsSwitched.sh: \"$family\" is drawn with \"$found\", not \"$switched\": the switch does not hold" >&2
    exit 1
  fi
done
echo "VeldraFontsSwitched.sh: every family is \"$switched\" now"
"$@"
