#!/bin/bash
# python_reader.sh <writer> <python> <reader> <families folder>: writes the
# synthetic log and checks it with the independent Python reader.
set -euo pipefail
writer=$1
python=$2
reader=$3
families=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" --duration-ms 1000 --seed 3 "$work/synthetic.kvn"
"$python" -B "$reader" "$work/synthetic.kvn" --definitions "$families" --records "$work/synthetic.kvn.records.jsonl"

# A damaged copy: one data byte of a frame in the middle flipped, and the
# last frame cut short. The reader must report the damage, not pass.
"$python" - "$work/synthetic.kvn" "$work/damaged.kvn" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
middle = len(data) // 2
while data[middle] in (0xAA, 0x55, 0xA5, 0xF0):
    middle += 1
data[middle] ^= 0x01
open(sys.argv[2], "wb").write(bytes(data[:-3]))
PY
if "$python" -B "$reader" "$work/damaged.kvn" > "$work/damaged.out"; then
    echo "the reader passed a damaged log"
    exit 1
fi
cat "$work/damaged.out"
grep -q ", 1 with a bad CRC, 0 with a bad header, " "$work/damaged.out"
