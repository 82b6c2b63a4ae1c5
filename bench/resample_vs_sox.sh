#!/usr/bin/env bash
# Resamples the same input from 22050 Hz to 44100 Hz with the mixer's cubic
# resampler (bench program mixer_bench, release preset) and with sox's "rate"
# effect, and compares processor time with processor time: ours is the
# benchmark's cpu_time for 60 s of input (its set-up is outside the timed
# loop); sox's is user + system time, with its fixed costs (start-up, file
# reading and writing set-up) removed by timing a 60 s and a 120 s input and
# taking the difference. sox runs at its cubic quality ("rate -q", the
# closest to our cubic interpolation) and at its default ("rate", high
# quality), each the best of 5 runs.
# Usage: bench/resample_vs_sox.sh [build directory, default build/release]
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/mixer_bench"
[ -x "$bench" ] || { echo "build $bench first (cmake --preset release && cmake --build --preset release)"; exit 1; }
command -v sox >/dev/null || { echo "sox is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for len in 60 120; do
  sox -n -r 22050 -c 1 -b 16 "$work/in$len.wav" synth "$len" sine 200-4000 sine 440 vol 0.5
done
sox "$work/in60.wav" -t raw -e signed -b 16 -L "$work/in60.raw"

ours=$(VRN_RESAMPLE_INPUT="$work/in60.raw" "$bench" --benchmark_filter=BM_Resample60sCubic \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
       awk -F, '/_median/ { print $4 / 1000.0 }')   # the cpu_time column, ms -> s

# The least user + system time of 5 runs of sox on one input and quality.
sox_cpu() {
  local input=$1 quality=$2 best="" t
  for _ in 1 2 3 4 5; do
    t=$( { TIMEFORMAT='%U %S'; time sox "$input" -r 44100 "$work/out.wav" rate $quality; } 2>&1 |
         awk '{ print $1 + $2 }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

report() {
  local label=$1 quality=$2 t60 t120
  t60=$(sox_cpu "$work/in60.wav" "$quality")
  t120=$(sox_cpu "$work/in120.wav" "$quality")
  awk -v l="$label" -v a="$t60" -v b="$t120" -v o="$ours" 'BEGIN {
    per = b - a; fixed = a - per
    if (per <= 0) { printf "%-28s 60 s: %.3f s, 120 s: %.3f s (too short to tell the fixed costs apart)\n", l, a, b; exit }
    printf "%-28s %.4f s CPU per 60 s (fixed costs %.4f s removed)   ours / sox: %.2f\n", l, per, fixed, o / per }'
}

printf '%-28s %.4f s CPU per 60 s\n' "our cubic mixer" "$ours"
report "sox rate -q (cubic)" "-q"
report "sox rate (default, high)" ""
