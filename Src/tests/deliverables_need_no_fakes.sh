#!/usr/bin/env bash
# Fails when a product deliverable needs a test double: the program, every
# library in bin/ and every QML plug-in under bin/plugins/ are read with
# `readelf -d`, and no NEEDED entry may name a "*fakes" library.
#
#   deliverables_need_no_fakes.sh <build>/bin
set -uo pipefail
bin="$1"
if ! command -v readelf >/dev/null 2>&1; then
  echo "readelf is not installed (Debian package binutils)"
  exit 77
fi
[ -x "$bin/lumerisdesk" ] || { echo "no program in $bin"; exit 1; }
status=0
checked=0
while IFS= read -r -d '' file; do
  # Only ELF files: qmldir files and the like sit beside the plug-ins.
  head -c 4 "$file" | grep -q $'\x7fELF' || continue
  checked=$((checked + 1))
  needed="$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  if grep -q 'fakes' <<<"$needed"; then
    echo "$file needs a test double: $(grep 'fakes' <<<"$needed" | tr '\n' ' ')"
    status=1
  fi
done < <(find "$bin" -type f \( -name 'lumerisdesk' -o -name '*.so' -o -name '*.so.*' \) -print0)
echo "$checked deliverables checked"
exit "$status"
