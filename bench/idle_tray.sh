#!/usr/bin/env bash
# Runs the app on the live source beside btop, htop and gnome-system-monitor (all at a 1 s
# refresh, in the same run) and reports each one's CPU share, wake-ups a second and resident
# memory: first for 60 s idle in the tray, then for 60 s with the dropdown open (after a 5 s
# settling time each). Targets: idle, the app at or below btop's CPU share and under 80 MiB
# resident; with the dropdown open, the app at or below half of btop's CPU share and at most
# 20 wake-ups a second.
#
# The app runs on a private X server (Xvfb) with a real tray host (trayer), its own
# session bus, and settings and history in a throw-away folder; btop and htop run in
# pseudo-terminals, gnome-system-monitor on the same X server. The dropdown opens by a click
# on the tray icon (xdotool). Wake-ups are the context switches of all the program's threads.
# Usage: bench/idle_tray.sh [seconds per phase] [panel]; with "panel" the app also shows its
# floating panel on live data for the whole run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
app_arguments=()
[[ "${2:-}" == panel ]] && app_arguments=(-openFloatingPanel)
settle=5

# The comparison programs and the tray host are installed here only, not by scripts/setup.
source "$root/bench/headless_session.sh"
ensure_packages btop htop gnome-system-monitor trayer xdotool xvfb dbus bsdutils procps  # bsdutils: script; procps: pgrep
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"
start_session 1920x1080x24
mkdir -p "$work/config/btop" "$work/home"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$work/tray.log" 2>&1 &
pids+=($!)
sleep 1

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# A first launch opens the welcome window, which would be measured with the tray: it has been
# seen already.
mkdir -p "$work/config/vorbel"
printf '{\n  "welcomeShown": true\n}\n' >"$work/config/vorbel/com.kelmora.vorbel.json"
"$build/Vorbel/vorbel" "${app_arguments[@]}" >"$work/vorbel.log" 2>&1 &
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
# gnome-system-monitor at a 1 s refresh (its settings in a key file in the throw-away folder).
export GSETTINGS_BACKEND=keyfile
gsettings set org.gnome.gnome-system-monitor update-interval 1000
gsettings set org.gnome.gnome-system-monitor graph-update-interval 1000
gnome-system-monitor >"$work/gsm.log" 2>&1 &
gsm=$!
pids+=($gsm)
sleep "$settle"
programs=(app btop htop gsm)
declare -A pid=([app]=$app [btop]="$(pgrep -n -x btop)" [htop]="$(pgrep -n -x htop)" [gsm]=$gsm)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
hz="$(getconf CLK_TCK)"

# Measures every program for $seconds and prints one line each.
measure() {
  local title="$1" name
  declare -A start peak wakeups last owner
  for name in "${programs[@]}"; do
    kill -0 "${pid[$name]}" 2>/dev/null || { echo "$name is not running"; cat "$work/vorbel.log"; exit 1; }
    start[$name]="$(ticks "${pid[$name]}")"
    peak[$name]=0
    wakeups[$name]=0
    owner[${pid[$name]}]=$name
  done
  # Context switches per thread, so threads that come and go count too, and resident memory:
  # one reader a second for all of them, so sampling stays cheap on a busy machine.
  sample() {
    local files=() file value path p
    for name in "${programs[@]}"; do files+=(/proc/"${pid[$name]}"/status /proc/"${pid[$name]}"/task/*/status); done
    while read -r file value; do
      path="${file#/proc/}"
      p="${path%%/*}"
      name="${owner[$p]}"
      if [[ "$path" == */task/* ]]; then
        [[ -n "${last[$path]:-}" ]] && wakeups[$name]=$((wakeups[$name] + value - last[$path]))
        last[$path]=$value
      elif ((value > peak[$name])); then
        peak[$name]=$value
      fi
    done < <(awk 'FILENAME ~ /task/ && /ctxt_switches/ {n[FILENAME] += $2}
                  FILENAME !~ /task/ && /^VmRSS:/ {n[FILENAME] = $2}
                  END {for (f in n) print f, n[f]}' "${files[@]}" 2>/dev/null)
  }
  sample
  local began ended
  began="$(date +%s.%N)"
  for _ in $(seq "$seconds"); do
    sleep 1
    sample
  done
  ended="$(date +%s.%N)"
  echo "$title"
  printf '%-8s %10s %12s %14s %14s\n' program "CPU %" "wake-ups/s" "RSS MiB" "peak RSS MiB"
  for name in "${programs[@]}"; do
    used=$(( $(ticks "${pid[$name]}") - start[$name] ))
    awk -v used="$used" -v hz="$hz" -v a="$began" -v b="$ended" -v rss="$(rss_kib "${pid[$name]}")" -v peak="${peak[$name]}" \
        -v wake="${wakeups[$name]}" -v name="$name" \
        'BEGIN { printf "%-8s %10.2f %12.1f %14.1f %14.1f\n", name, 100 * used / hz / (b - a), wake / (b - a), rss / 1024, peak / 1024 }'
  done
  echo "(CPU % of one core over $(awk -v a="$began" -v b="$ended" 'BEGIN{printf "%.1f", b - a}') s; app log: $(wc -l <"$work/vorbel.log") lines)"
}

measure "Idle in the tray"
[[ ${#app_arguments[@]} -eq 0 ]] || grep -h "^floating panel open: " "$work/vorbel.log" || echo "the floating panel did not report"

# A click on the tray icon (the app's one window shown) opens the dropdown.
tray="$(xdotool search --onlyvisible --pid "$app" | head -1)"
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep "$settle"
windows="$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)"
echo
measure "Dropdown open ($windows app windows shown)"
