#!/usr/bin/env bash
# Runs the app idle in the tray on the live source for 60 s (after a 5 s settling time) and
# reports its CPU share and resident memory beside btop's and htop's, all three running at a
# 1 s refresh in the same run. Targets: the app at or below btop's CPU share, and under 80 MiB
# resident.
#
# The app runs on a private X server (Xvfb) with a real tray host (trayer), its own
# session bus, and settings and history in a throw-away folder; btop and htop run in
# pseudo-terminals. Usage: bench/idle_tray.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
settle=5

# The comparison programs and the tray host are installed here only, not by scripts/setup.
source "$root/bench/headless_session.sh"
ensure_packages btop htop trayer xvfb dbus bsdutils procps  # bsdutils: script; procps: pgrep
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"
start_session 1920x1080x24
mkdir -p "$work/config/btop" "$work/home"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$work/tray.log" 2>&1 &
pids+=($!)
sleep 1

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$build/Vorbel/vorbel" >"$work/vorbel.log" 2>&1 &
app=$!
pids+=($app)

# btop and htop at a 1 s refresh, each on a terminal of its own.
printf 'update_ms = 1000\nshown_boxes = "cpu mem net proc"\n' >"$work/config/btop/btop.conf"
# Their input is a pipe that stays open and silent: no key ever arrives.
mkfifo "$work/keys"
exec {keys}<>"$work/keys"
TERM=xterm-256color script -qfc "stty cols 160 rows 48; exec btop" /dev/null <"$work/keys" >/dev/null 2>&1 &
pids+=($!)
TERM=xterm-256color script -qfc "stty cols 160 rows 48; exec htop -d 10" /dev/null <"$work/keys" >/dev/null 2>&1 &
pids+=($!)
sleep "$settle"
declare -A pid=([app]=$app [btop]="$(pgrep -n -x btop)" [htop]="$(pgrep -n -x htop)")

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
hz="$(getconf CLK_TCK)"

declare -A start peak
for name in app btop htop; do
  kill -0 "${pid[$name]}" 2>/dev/null || { echo "$name is not running"; cat "$work/vorbel.log"; exit 1; }
  start[$name]="$(ticks "${pid[$name]}")"
  peak[$name]=0
done
began="$(date +%s.%N)"
for _ in $(seq "$seconds"); do
  sleep 1
  for name in app btop htop; do
    rss="$(rss_kib "${pid[$name]}")"
    ((rss > peak[$name])) && peak[$name]=$rss
  done
done
ended="$(date +%s.%N)"

printf '%-8s %10s %14s %14s\n' program "CPU %" "RSS MiB" "peak RSS MiB"
for name in app btop htop; do
  used=$(( $(ticks "${pid[$name]}") - start[$name] ))
  awk -v used="$used" -v hz="$hz" -v a="$began" -v b="$ended" -v rss="$(rss_kib "${pid[$name]}")" -v peak="${peak[$name]}" \
      -v name="$name" 'BEGIN { printf "%-8s %10.2f %14.1f %14.1f\n", name, 100 * used / hz / (b - a), rss / 1024, peak / 1024 }'
done
echo "(CPU % of one core over $(awk -v a="$began" -v b="$ended" 'BEGIN{printf "%.1f", b - a}') s; app log: $(wc -l <"$work/vorbel.log") lines)"
