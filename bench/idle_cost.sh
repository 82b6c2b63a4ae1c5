#!/usr/bin/env bash
# What the program costs while a player looks at a still screen: runs the
# program on SDL's dummy video and audio drivers (music plays through the SDL
# mixer driver) and, once the screen has settled, measures for a while the CPU
# time it takes and how often its threads wake up, from /proc/<pid>/stat
# (utime + stime) and /proc/<pid>/task/*/status (voluntary context switches,
# summed over every thread, are the wake-ups; involuntary ones, preemptions
# by other programs, are shown apart).
#
# Usage: bench/idle_cost.sh [build directory, default build/release] [seconds, default 20]
# Screens: the main menu, and the fleet screen (reached with --melee).
set -euo pipefail
build=${1:-build/release}
seconds=${2:-20}
settle=${VRN_IDLE_SETTLE:-6}
program="$build/vantorix"
content="$build/content"
[ -x "$program" ] || { echo "build $program first (cmake --preset release && cmake --build --preset release)"; exit 1; }
[ -d "$content" ] || { echo "no content in $content"; exit 1; }
hz=$(getconf CLK_TCK)

# Sums of the voluntary context switches (the thread slept and was woken)
# and of the involuntary ones (it was preempted) of every thread.
switches() {
  local pid=$1 woken=0 preempted=0 a b
  for f in /proc/"$pid"/task/*/status; do
    read -r a b < <(awk '/^voluntary_ctxt_switches:/ { v = $2 } /^nonvoluntary_ctxt_switches:/ { n = $2 }
                         END { print v + 0, n + 0 }' "$f" 2>/dev/null || echo "0 0")
    woken=$((woken + a))
    preempted=$((preempted + b))
  done
  echo "$woken $preempted"
}

# utime + stime of the whole process, in clock ticks.
cputicks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }

measure() {
  local name=$1; shift
  local config
  config=$(mktemp -d)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VRN_NO_MESSAGE_BOX=1 \
    "$program" --contentdir "$content" --configdir "$config" -w --sound mixsdl "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name: the program ended before the measurement"
    rm -rf "$config"
    return 1
  fi
  local t0 s0 c0 t1 s1 c1 threads
  t0=$(date +%s.%N); c0=$(cputicks "$pid"); s0=$(switches "$pid")
  sleep "$seconds"
  t1=$(date +%s.%N); c1=$(cputicks "$pid"); s1=$(switches "$pid")
  threads=$(ls /proc/"$pid"/task | wc -l)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$config"
  awk -v n="$name" -v c0="$c0" -v c1="$c1" -v s0="$s0" -v s1="$s1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
      -v th="$threads" 'BEGIN {
        wall = t1 - t0
        split(s0, a, " "); split(s1, b, " ")
        printf "%-12s CPU %5.2f %% of a core   wake-ups %6.1f /s   preempted %5.1f /s   (%d threads, %.1f s)\n",
               n, 100 * (c1 - c0) / hz / wall, (b[1] - a[1]) / wall, (b[2] - a[2]) / wall, th, wall }'
}

measure "main menu"
measure "fleet screen" --melee
