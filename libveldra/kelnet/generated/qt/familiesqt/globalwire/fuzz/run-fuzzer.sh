#!/usr/bin/env bash
# Builds the registry's fuzz target with clang (libFuzzer, ASan, UBSan: the
# runtime, every family and the registry all instrumented) in a clang-built
# tree of the whole project, and runs it for a bounded time on the seeds.
# Exits 77 (skipped) when clang or its fuzzer runtime is missing.
#
#   run-fuzzer.sh <source root> <build dir> <seeds dir> <seconds>
set -euo pipefail
source_root="$1"
build_dir="$2"
seeds="$3"
seconds="${4:-20}"

clangxx="${VELDRA_FUZZ_CXX:-$(command -v clang++ || true)}"
clangc="${VELDRA_FUZZ_CC:-$(command -v clang || true)}"
if [ -z "$clangxx" ] || [ -z "$clangc" ]; then
  echo "SKIPPED: clang is not installed, so the fuzz target cannot be built."
  exit 77
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "SKIPPED: $clangxx has no libFuzzer runtime (install libclang-rt-14-dev)."
  exit 77
fi

export CCACHE_BASEDIR="$source_root"
export CCACHE_NOHASHDIR=1
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$source_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx" \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVELDRA_BUILD_BENCHMARKS=OFF -DGLOBALWIRE_FUZZ_TREE=ON >/dev/null
fi
cmake --build "$build_dir" --target globalwire_fuzzer -j "${VELDRA_JOBS:-2}" >/dev/null

rm -rf "$build_dir/globalwire-corpus"
mkdir -p "$build_dir/globalwire-corpus" "$build_dir/globalwire-artifacts"
cd "$build_dir"
echo "Fuzzing the framer and the family registry for $seconds s"
if ! ./bin/globalwire_fuzzer -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$build_dir/globalwire-artifacts/" globalwire-corpus "$seeds" \
  > globalwire-fuzz.log 2>&1; then
  tail -n 200 globalwire-fuzz.log
  echo "The fuzz target failed; the input that did it is in $build_dir/globalwire-artifacts/"
  exit 1
fi
tail -n 15 globalwire-fuzz.log
