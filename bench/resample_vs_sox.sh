#!/usr/bin/env bash
# Resamples the same 60 s input from 22050 Hz to 44100 Hz with the mixer's
# cubic resampler (bench program mixer_bench, release preset) and with sox's
# "rate" effect, and prints both times and their ratio.
# Usage: bench/resample_vs_sox.sh [build directory, default build/release]
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/mixer_bench"
[ -x "$bench" ] || { echo "build $bench first (cmake --preset release -DVRN_BENCH=ON)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 22050 -c 1 -b 16 "$work/in.wav" synth 60 sine 200-4000 sine 440 vol 0.5
sox "$work/in.wav" -t raw -e signed -b 16 -L "$work/in.raw"

ours=$(VRN_RESAMPLE_INPUT="$work/in.raw" "$bench" --benchmark_filter=BM_Resample60sCubic \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
       awk -F, '/_median/ { print $4 / 1000.0 }')   # the cpu_time column, ms -> s
best=""
for i in 1 2 3 4 5; do
  start=$(date +%s.%N)
  sox "$work/in.wav" -r 44100 "$work/out.wav" rate
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
printf 'cubic mixer: %.4f s   sox rate: %.4f s   ratio (ours / sox): %.2f\n' "$ours" "$best" "$(echo "$ours / $best" | bc -l)"
