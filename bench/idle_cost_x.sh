#!/usr/bin/env bash
# What the program costs while a player leaves a screen alone, as a player
# runs it: the release build in a window on an X server of its own (Xvfb,
# whose GL is software), "--sound none". The screens are reached with the
# keys a player presses, each step waiting for what the log says: the main
# menu, the difficulty choice, the captain's name entry in Sol, the flight
# menu, the star map, the flagship at rest in Sol, the game menu and the save
# screen. For each: the share of one core the whole program took (utime +
# stime from /proc/<pid>/stat) and its wake-ups a second summed over every
# thread (voluntary context switches from /proc/<pid>/task/*/status).
#
# Usage: bench/idle_cost_x.sh [build directory, default build/release] [seconds, default 10]
# VRN_IDLE_THREADS=1 adds each thread's share; VRN_IDLE_ARGS adds options
# to the program's command line (say "--renderer opengl"). The screens deep
# in a game are measured by the release build's bench/idle_cost_walk.
# Needs Xvfb and xdotool (scripts/setup-deps installs them).
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
seconds=${2:-10}
program="$build/vantorix"
[ -x "$program" ] || { echo "build $program first (cmake --preset release && cmake --build --preset release)"; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb and xdotool are needed"; exit 1; }
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
display=""
pid=""
xvfb=""
cleanup() {
  # The program ends before its X server does.
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X server on a display of its own choice.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do
  display=$(cat "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$display"

log="$work/log.txt"
mkdir -p "$work/config"
SDL_AUDIODRIVER=dummy VRN_NO_MESSAGE_BOX=1 "$program" --sound none -w ${VRN_IDLE_ARGS:-} --contentdir "$build/content" \
  --configdir "$work/config" >"$log" 2>&1 &
pid=$!

wait_log() {  # text, limit in seconds
  for _ in $(seq 1 "$2"); do
    grep -q "$1" "$log" && return 0
    sleep 1
  done
  echo "no '$1' in the log"; exit 1
}
wake_ups() {
  local w=0 a f
  for f in /proc/"$pid"/task/*/status; do
    a=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$f" 2>/dev/null || echo 0)
    w=$((w + ${a:-0}))
  done
  echo "$w"
}
# One line a thread: its id, name, wake-ups so far and CPU ticks so far.
per_thread() {
  local f t
  for f in /proc/"$pid"/task/*; do
    t=${f##*/}
    printf '%s %s %s %s\n' "$t" "$(tr ' ' _ < "$f/comm" 2>/dev/null || echo gone)" \
      "$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$f/status" 2>/dev/null || echo 0)" \
      "$(awk '{ print $14 + $15 }' "$f/stat" 2>/dev/null || echo 0)"
  done
}
measure() {
  local c0 s0 t0 c1 s1 t1
  [ -n "${VRN_IDLE_THREADS:-}" ] && per_thread > "$work/threads0"
  c0=$(awk '{ print $14 + $15 }' /proc/"$pid"/stat); s0=$(wake_ups); t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(awk '{ print $14 + $15 }' /proc/"$pid"/stat); s1=$(wake_ups); t1=$(date +%s.%N)
  awk -v n="$1" -v c0="$c0" -v c1="$c1" -v s0="$s0" -v s1="$s1" -v t0="$t0" -v t1="$t1" -v hz="$hz" 'BEGIN {
    w = t1 - t0; printf "%-26s CPU %5.1f %% of a core   wake-ups %6.0f /s\n", n, 100 * (c1 - c0) / hz / w, (s1 - s0) / w }'
  if [ -n "${VRN_IDLE_THREADS:-}" ]; then
    # VRN_IDLE_THREADS=1: each thread's share, the busiest first.
    per_thread > "$work/threads1"
    awk -v w="$seconds" -v hz="$hz" 'NR == FNR { s[$1] = $3; c[$1] = $4; next }
      { printf "    %-16s %-7s CPU %5.1f %%  wake-ups %6.0f /s\n", $2, $1, 100 * ($4 - c[$1]) / hz / w, ($3 - s[$1]) / w }' \
      "$work/threads0" "$work/threads1" | sort -t'/' -k1 -k2 | sort -k7 -n -r | head -12
  fi
}
key() {  # key, seconds to let the screen settle
  xdotool key --window "$window" "$1"
  sleep "${2:-1}"
}

wait_log "Entering the main menu." 60
sleep 3
window=$(xdotool search --name "Vantorix" | head -1)
measure "main menu"
key Return 2; measure "difficulty choice"
key Return 1; wait_log "Entering the system of Sol." 60; sleep 5
measure "Sol, captain name entry"
key Return 2; key Return 4; measure "Sol, flight menu open"
key Return 5; measure "star map"
key Escape 4; key Up 1; key Return 5; measure "Sol, flagship still"
key Escape 3; key Down 1; key Down 1; key Return 4; measure "game menu open"
key Return 4; measure "save screen"
