#!/usr/bin/env bash
# Opens and closes each of the app's windows in turn and reports, after each close, the app's
# idle CPU share (beside btop's, measured over the same seconds), its resident memory (RSS) and
# its proportional share of memory (PSS, from /proc/PID/smaps_rollup): first on a fresh start,
# then after each window was open for a while and closed, then one minute after the last close
# and, with a third argument, that many minutes after it. Goals: idle after every close equal to
# the fresh start's within noise, and memory back within 10 % of the fresh start's within a
# minute of the last close.
#
# The app runs on the live source on a private X server (Xvfb) with a tray host (trayer), its own
# session bus and a throw-away home, and is driven through the FIFO named by
# VORBEL_BENCH_CONTROL ("open settings", "close settings"...). btop runs in a pseudo-terminal at
# a 1 s refresh. The machine's load average is printed with every reading: compare the app with
# btop in the same row, not rows of different runs.
# With VORBEL_TOUR_SMAPS naming a folder, each reading also keeps the app's /proc/PID/smaps
# there (one file per row, and the control's beside it), to see which mappings grew: the heap, a
# thread's arena, code, fonts.
# With VORBEL_TOUR_CONTROL=1 it opens no window but keeps the same times (rows "idle in place of
# ..."): what the app grows by on its own meanwhile (its history filling), to set beside a tour.
#
# A second copy of the app, the control, starts with the toured one in folders of its own (its
# own settings, history and running-copy claim) on the same display and bus, and never opens a
# window: every row also reads it at the same moment, so at the same age and under the same load.
# The memory goal is judged by "anon/control" one minute after the last close: the toured app's
# private anonymous memory (heap and arenas, what a window can leave behind) over the control's.
# "RSS/control" sets the resident memory beside the control's at the same age: both count every
# page they map whole, shared or not. "PSS/control" is shown too but swings from row to row: the
# file pages the two copies share count half to each, so when the toured app lets its clean file
# pages go after a close, the control's PSS grows. The fresh row reads both some 25 s after their
# start, when the start has just given back clean file pages the tray reads in again over the
# next minutes: no fair reference for a reading minutes later.
# Usage: bench/window_tour.sh [seconds per reading] [seconds each window stays open] [minutes]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
seconds="${1:-20}"
open_for="${2:-5}"
late_minutes="${3:-}"
settle=3
windows=(settings details review floatingPanel speedTest welcome dropdown)

source "$root/bench/headless_session.sh"
ensure_packages btop trayer xvfb dbus bsdutils procps  # bsdutils: script; procps: pgrep
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"
start_session 1920x1080x24
write_run_settings
start_tray_host

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
mkfifo "$work/control"
exec {control}<>"$work/control"
VORBEL_BENCH_CONTROL="$work/control" "$build/Vorbel/vorbel" >"$work/vorbel.log" 2>&1 &
app=$!
pids+=($app)
# The control copy: the same settings in folders of its own.
mkdir -p "$work/beside/config" "$work/beside/data" "$work/beside/runtime"
chmod 700 "$work/beside/runtime"
cp -r "$work/config/vorbel" "$work/beside/config/"
XDG_CONFIG_HOME="$work/beside/config" XDG_DATA_HOME="$work/beside/data" XDG_RUNTIME_DIR="$work/beside/runtime" \
  "$build/Vorbel/vorbel" >"$work/beside.log" 2>&1 &
beside=$!
pids+=($beside)

mkfifo "$work/keys"
exec {keys}<>"$work/keys"
TERM=xterm-256color script -qfc "stty cols 160 rows 48; exec btop" /dev/null <"$work/keys" >/dev/null 2>&1 &
btop_terminal=$!
pids+=($btop_terminal)
sleep 5
btop="$(child_named "$btop_terminal" btop)"
hz="$(getconf CLK_TCK)"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rollup_mib() { awk -v key="$2:" '$1 == key {printf "%.1f", $2 / 1024}' "/proc/$1/smaps_rollup"; }

# Asks the app for `command` and waits until it has answered.
ask() {
  local answered
  answered="$(grep -c "^bench: $1: " "$work/vorbel.log" || true)"
  echo "$1" >&"$control"
  for _ in $(seq 100); do
    (($(grep -c "^bench: $1: " "$work/vorbel.log" || true) > answered)) && break
    sleep 0.1
  done
  grep -q "^bench: $1: done" "$work/vorbel.log" || { echo "the app did not do \"$1\""; tail "$work/vorbel.log"; exit 1; }
}

printf '%-28s %8s %8s %8s %9s %12s %9s %13s %12s %13s %6s\n' reading "app CPU%" "btop %" "ratio" "RSS MiB" \
  "RSS/control" "PSS MiB" "control PSS" "PSS/control" "anon/control" load
# One row: CPU over $seconds for the app and btop, then the app's memory.
reading() {
  kill -0 "$app" 2>/dev/null || { echo "the app ended"; tail "$work/vorbel.log"; exit 1; }
  kill -0 "$beside" 2>/dev/null || { echo "the control copy ended"; tail "$work/beside.log"; exit 1; }
  local a0 b0 t0 a1 b1 t1
  a0="$(ticks "$app")" b0="$(ticks "$btop")" t0="$(date +%s.%N)"
  sleep "$seconds"
  a1="$(ticks "$app")" b1="$(ticks "$btop")" t1="$(date +%s.%N)"
  if [[ -n "${VORBEL_TOUR_SMAPS:-}" ]]; then
    cp "/proc/$app/smaps" "$VORBEL_TOUR_SMAPS/${1// /_}.smaps"
    cp "/proc/$beside/smaps" "$VORBEL_TOUR_SMAPS/${1// /_}.control.smaps"
  fi
  awk -v name="$1" -v a="$((a1 - a0))" -v b="$((b1 - b0))" -v hz="$hz" -v t="$(awk -v x="$t0" -v y="$t1" 'BEGIN{print y - x}')" \
      -v rss="$(rollup_mib "$app" Rss)" -v control_rss="$(rollup_mib "$beside" Rss)" \
      -v pss="$(rollup_mib "$app" Pss)" -v control="$(rollup_mib "$beside" Pss)" \
      -v anon="$(rollup_mib "$app" Anonymous)" -v control_anon="$(rollup_mib "$beside" Anonymous)" \
      -v load="$(cut -d' ' -f1 /proc/loadavg)" \
      'BEGIN { ca = 100 * a / hz / t; cb = 100 * b / hz / t;
               ratio = (cb > 0) ? sprintf("%.2f", ca / cb) : "-";
               rss_versus = (control_rss > 0) ? sprintf("%.2f", rss / control_rss) : "-";
               versus = (control > 0) ? sprintf("%.2f", pss / control) : "-";
               anon_versus = (control_anon > 0) ? sprintf("%.2f", anon / control_anon) : "-";
               printf "%-28s %8.2f %8.2f %8s %9s %12s %9s %13s %12s %13s %6s\n", name, ca, cb, ratio, rss, rss_versus, pss,
                      control, versus, anon_versus, load }'
}

reading "fresh start"
for window in "${windows[@]}"; do
  if [[ "${VORBEL_TOUR_CONTROL:-}" == 1 ]]; then
    sleep $((open_for + settle))
    reading "idle in place of $window"
    continue
  fi
  ask "open $window"
  sleep "$open_for"
  ask "close $window"
  sleep "$settle"
  reading "after $window"
done
# Memory is read at the end of a reading: these end a minute (and `late_minutes`) after the close.
wait_for=$((60 - settle - 2 * seconds))
sleep $((wait_for > 0 ? wait_for : 0))
reading "1 min after the last close"
if [[ -n "$late_minutes" ]]; then
  wait_for=$((late_minutes * 60 - 60 - seconds))
  sleep $((wait_for > 0 ? wait_for : 0))
  reading "$late_minutes min after the last close"
fi
