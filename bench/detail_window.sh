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
packages=(gnome-system-monitor openbox xvfb dbus procps)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 1 -nolisten tcp -screen 0 1920x1200x24 >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile 2>"$work/dbus.log" &
pids+=($!)
for _ in $(seq 50); do [[ -S "$work/runtime/bus" ]] && break; sleep 0.1; done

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
