#!/usr/bin/env bash
# Runs one libFuzzer program for a bounded time: the CTest command of every
# fuzz target (see veldra_add_fuzz_target in Veldra.cmake).
#
#   VeldraFuzzRun.sh --program <file> --skip-reason <text> --seeds <dir>
#                    --seconds <n> --work <dir> -- [libFuzzer options]
#
# VELDRA_FUZZ_SECONDS, when set, overrides --seconds. Exits 77 (skipped) when
# the program could not be built here. The corpus the run grows and the input
# of a failure are kept in <work>.
set -euo pipefail
program="" reason="" seeds="" seconds=20 work=""
while [ "$#" -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --skip-reason) reason="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "VeldraFuzzRun.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -n "$reason" ]; then
  echo "SKIPPED: $reason, so the fuzz target is not built."
  exit 77
fi
if [ ! -x "$program" ]; then
  echo "The fuzz program $program does not exist: build the project first." >&2
  exit 1
fi
seconds="${VELDRA_FUZZ_SECONDS:-$seconds}"
case "$seconds" in
  ''|*[!0-9]*) echo "VELDRA_FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2; exit 2 ;;
esac

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/artifacts"
inputs=("$work/corpus")
if [ -n "$seeds" ]; then inputs+=("$seeds"); fi

echo "Fuzzing $(basename "$program") for $seconds s"
status=0
# libFuzzer stops itself after max_total_time; the outer bound catches a hang
# outside its per-input timeout.
timeout --kill-after=30 "$((seconds + 300))" \
  "$program" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" "${inputs[@]}" \
    > "$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 200 "$work/fuzz.log"
  echo "The fuzz target failed (exit $status); the input that did it is in $work/artifacts/"
  exit 1
fi
grep -E "^(Done|stat::)" "$work/fuzz.log" || tail -n 15 "$work/fuzz.log"
