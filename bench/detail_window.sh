#!/usr/bin/env bash
# Runs the app with its detail window open on live data at the standard chart size, beside
# gnome-system-monitor showing its Resources tab, on one private X server with a window manager,
# and reports each program's CPU share over the same stretch (after a settling time). Target:
# the app at most half of gnome-system-monitor's share.
#
# Settings and history live in a throw-away folder; the session bus is private.
# Usage: bench/detail_window.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
settle=8

# The comparison program is installed here only, not by scripts/setup.
source "$root/bench/headless_session.sh"
ensure_packages gnome-system-monitor openbox xvfb dbus procps
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"
start_session 1920x1200x24

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$build/Vorbel/vorbel" -openDetail >"$work/vorbel.log" 2>&1 &
app=$!
pids+=($app)
gnome-system-monitor --show-resources-tab >"$work/gsm.log" 2>&1 &
pids+=($!)
sleep "$settle"
grep -m1 "Detail window open" "$work/vorbel.log" || { echo "the detail window did not open"; cat "$work/vorbel.log"; exit 1; }
declare -A pid=([app]=$app [gsm]="$(pgrep -n -x gnome-system-mo || pgrep -n -f gnome-system-monitor)")

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
declare -A start
for name in app gsm; do
  kill -0 "${pid[$name]}" 2>/dev/null || { echo "$name is not running"; exit 1; }
  start[$name]="$(ticks "${pid[$name]}")"
done
began="$(date +%s.%N)"
sleep "$seconds"
ended="$(date +%s.%N)"

printf '%-24s %10s\n' program "CPU %"
for name in app gsm; do
  used=$(( $(ticks "${pid[$name]}") - start[$name] ))
  awk -v used="$used" -v hz="$hz" -v a="$began" -v b="$ended" -v name="$name" \
      'BEGIN { printf "%-24s %10.2f\n", (name == "app" ? "vorbel (detail window)" : "gnome-system-monitor"), 100 * used / hz / (b - a) }'
done
echo "(CPU % of one core over $(awk -v a="$began" -v b="$ended" 'BEGIN{printf "%.1f", b - a}') s)"
