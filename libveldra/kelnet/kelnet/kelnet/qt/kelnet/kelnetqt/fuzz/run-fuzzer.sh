#!/usr/bin/env bash
# Builds the framer's fuzz target with clang (libFuzzer, ASan, UBSan) into the
# given build directory and runs it for a bounded time on the seed frames.
# Exits 77 (skipped) when clang or its fuzzer runtime is missing.
#
#   run-fuzzer.sh <fuzz source dir> <runtime dir> <build dir> <seconds>
set -euo pipefail
fuzz_dir="$1"
runtime_dir="$2"
build_dir="$3"
seconds="${4:-20}"

clangxx="${VELDRA_FUZZ_CXX:-$(command -v clang++ || true)}"
if [ -z "$clangxx" ]; then
  echo "SKIPPED: clang++ is not installed, so the fuzz target cannot be built."
  exit 77
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "SKIPPED: $clangxx has no libFuzzer runtime (install libclang-rt-14-dev)."
  exit 77
fi

# ccache shares results between clones of the repository in other folders.
repo="$(cd "$runtime_dir" && git rev-parse --show-toplevel 2>/dev/null || echo "$runtime_dir")"
export CCACHE_BASEDIR="$repo"
export CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$fuzz_dir/project" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_COMPILER="$clangxx" "${launcher[@]}" \
    -DRUNTIME_DIR="$runtime_dir" -DFUZZ_DIR="$fuzz_dir" >/dev/null
fi
cmake --build "$build_dir" -j "${VELDRA_JOBS:-2}" >/dev/null

# Seeds: the frames of the framing rules, valid and damaged.
seeds="$build_dir/seeds"
rm -rf "$seeds" "$build_dir/corpus"
mkdir -p "$seeds" "$build_dir/corpus" "$build_dir/artifacts"
seed() { printf "$2" > "$seeds/$1"; }
seed one-message '\xAA\x00\x05\x01\x48\x23\x55'
seed other-identifier '\xAA\x00\xFA\x01\xB7\x20\x55'
seed escapes '\xAA\x08\xA5\xAB\xA5\xAC\x05\x01\xA5\xAD\xA5\xAF\xD7\x4E\x55'
seed escaped-crc '\xAA\x00\x01\x01\x0B\xA5\xAB\x31\x55'
seed two-messages '\xAA\x00\x05\x01\x0A\x0B\xF0\x05\x02\x73\x5F\x55'
seed header-only '\xAA\x00\xA5\xAD\xE1\x55'
seed full-header '\xAA\x1F\x05\x04\x03\x02\x01\x22\x04\x06\x02\x01\x34\x12\x10\x00\x06\x05\x01\x00\x00\x43\x10\x55'
seed stray-then-frame '\x01\x02\xAA\x00\x05\x01\x48\x23\x55'
seed start-in-frame '\xAA\x00\xAA\x00\x05\x01\x48\x23\x55'
seed broken-escape '\xAA\x00\xA5\x12\x34\x55'
seed empty-after-escape '\xAA\xA5\x55'
seed missing-timestamp '\xAA\x02\x01\x02\x8F\xB1\x55'
seed empty-slice '\xAA\x00\x05\x01\x0A\x0B\xF0\xF0\x05\x02\x73\x5F\x55'
seed separator-in-header '\xAA\x08\xF0\x34\x12\x05\x01\xEE\x37\x55'
seed separator-after-crc '\xAA\x00\x05\x01\x48\x23\xF0\x55'

cd "$build_dir"
echo "Fuzzing the framer for $seconds s"
if ! ./wrapper_fuzzer -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/" corpus "$seeds" > fuzz.log 2>&1; then
  tail -n 200 fuzz.log
  echo "The fuzz target failed; the input that did it is in $build_dir/artifacts/"
  exit 1
fi
tail -n 15 fuzz.log
