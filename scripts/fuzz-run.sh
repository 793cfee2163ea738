#!/usr/bin/env bash
# Runs one fuzz target of the `make fuzz` build for a number of seconds, seeded with its corpus in
# fuzz/corpus, the folders named and damaged copies of the trace files in them. The folders are read
# where they are; the corpus the run grows, the damaged copies and the inputs it stops on go under
# build/fuzz/runs/<target>, outside what git keeps. Options after `--` go to libFuzzer.
#   scripts/fuzz-run.sh <sor|open_reanalyse|analyze_trace> <seconds> [folder ...] [-- option ...]
set -euo pipefail

if (($# < 2)); then
  sed -n '2,6p' "$0" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
seeds=()
while (($#)) && [[ $1 != -- ]]; do
  seeds+=("$(realpath "$1")")
  shift
done
if (($#)); then shift; fi
cd "$(dirname "$0")/.."

work=build/fuzz/runs/$target
rm -rf "$work/damaged"
mkdir -p "$work/corpus" "$work/damaged" "$work/findings"
if ((${#seeds[@]})); then
  build/fuzz/fuzz/damaged_copies "${seeds[@]}" "$work/damaged"
fi
# The first folder takes what the run adds; the others are only read.
exec "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$work/findings/" "$@" \
  "$work/corpus" "fuzz/corpus/$target" "${seeds[@]}" "$work/damaged"
