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
