#!/usr/bin/env bash
# How long a player waits at start-up: runs the program on SDL's dummy video
# and audio drivers (music through the SDL mixer driver) several times and
# times, from the launch, the lines it logs on the way: the kernel loaded,
# the first picture presented (the logo, once the fade lets it be seen) and
# the main menu shown. Prints each run and the median of each step.
#
# Usage: bench/startup_time.sh [build directory, default build/release] [runs, default 5]
# SDL_VIDEODRIVER chooses another video driver (x11 on an X server, with
# DISPLAY set); the default is dummy.
# Extra program options may follow in VRN_STARTUP_OPTIONS (e.g. "--sound none").
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
program="$build/vantorix"
content="$build/content"
[ -x "$program" ] || { echo "build $program first (cmake --preset release && cmake --build --preset release)"; exit 1; }
marks=("We've loaded the Kernel" "First picture presented." "Main menu shown.")
names=("kernel loaded" "first picture" "main menu")

now_ms() { date +%s%3N; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for run in $(seq 1 "$runs"); do
  config=$(mktemp -d)
  fifo="$config/log"
  mkfifo "$fifo"
  declare -A seen=()
  start=$(now_ms)
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=dummy VRN_NO_MESSAGE_BOX=1 \
    "$program" --contentdir "$content" --configdir "$config" -w --sound mixsdl ${VRN_STARTUP_OPTIONS:-} \
    2>"$fifo" >/dev/null &
  pid=$!
  # The program's log lines arrive unbuffered on standard error; each is
  # timed as it arrives. The program is ended once the menu is up.
  while IFS= read -r -t 60 line; do
    for i in "${!marks[@]}"; do
      if [[ -z "${seen[$i]:-}" && "$line" == *"${marks[$i]}"* ]]; then
        seen[$i]=$(( $(now_ms) - start ))
      fi
    done
    [[ -n "${seen[2]:-}" ]] && break
  done < "$fifo"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$config"
  printf 'run %d:' "$run"
  for i in "${!marks[@]}"; do printf '  %s %s ms' "${names[$i]}" "${seen[$i]:-?}"; done
  printf '\n'
  echo "${seen[0]:-0} ${seen[1]:-0} ${seen[2]:-0}" >> "$results"
  unset seen
done
for i in 0 1 2; do
  col=$((i + 1))
  median=$(awk -v c="$col" '{ print $c }' "$results" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf 'median %-14s %6s ms\n' "${names[$i]}" "$median"
done
