#!/usr/bin/env bash
# Runs the app on the live source beside btop, htop and gnome-system-monitor (its Resources tab),
# all at a 1 s refresh and in the same run, and reports for each phase every program's CPU share,
# wake-ups a second and resident memory, and the app's share as a ratio to btop's and to
# gnome-system-monitor's in that phase, with the X server's share beside them: the images the app
# uploads cost the server CPU too (it serves every program on the display, so only its change
# between runs or phases is the app's). The phases, in order (each after a settling time):
#   tray        nothing open
#   dropdown    the dropdown open (a click on the tray icon)
#   expanded    the same with the first card expanded ("More")
#   detail-5m   the detail window at its 5 min range
#   detail-24h  the detail window at its 24 h range
#   settings    the settings window open, nothing moving
#   panel       the floating panel open
#   closed      everything closed again
# Goals: idle at most a third of btop; dropdown, expanded and panel at most half of btop;
# detail-5m at most half, detail-24h at most a quarter of gnome-system-monitor; settings under
# 0.3 % of a core; closed equal to tray within noise.
#
# The app runs on a private X server (Xvfb) with openbox and a real tray host (trayer), its own
# session bus, and settings and history in a throw-away folder; btop and htop run in
# pseudo-terminals, gnome-system-monitor on the same X server. The windows are opened by clicks
# at the places they have in the app's own layout (xdotool). Wake-ups are the context switches of
# all the program's threads. The peers are measured by the processes this script started.
#
# Usage: bench/idle_tray.sh [seconds per phase] [options]
#   --phases "tray dropdown ..."  only these phases (in the order above)
#   --busy                        stress-ng --cpu $(nproc) beside everything for the whole run
#   --mock                        the app on made-up machines (every figure moving)
#   --processes N                 N extra idle processes for the whole run
#   --ollama                      one more idle process named "ollama"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
phases=(tray dropdown expanded detail-5m detail-24h settings panel closed)
busy=false extra=0 ollama=false app_arguments=()
while (($#)); do
  case "$1" in
    --phases) read -ra phases <<<"$2"; shift ;;
    --busy) busy=true ;;
    --mock) app_arguments+=(-mock) ;;
    --processes) extra="$2"; shift ;;
    --ollama) ollama=true ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
  shift
done
settle=5

# The comparison programs, the tray host and the drivers are installed here only, not by
# scripts/setup.
source "$root/bench/headless_session.sh"
ensure_packages btop htop gnome-system-monitor trayer openbox wmctrl xdotool x11-utils stress-ng xvfb dbus bsdutils procps
[[ -z "${VORBEL_BENCH_PICTURES:-}" ]] || ensure_packages imagemagick
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"
start_session 1920x1080x24
mkdir -p "$work/home"
write_run_settings

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
start_tray_host

# Load and extra processes stand beside every program for the whole run.
if $busy; then
  stress-ng --cpu "$(nproc)" --quiet &
  pids+=($!)
fi
for _ in $(seq "$extra"); do
  sleep 100000 &
  pids+=($!)
done
if $ollama; then
  cp "$(command -v sleep)" "$work/ollama"
  "$work/ollama" 100000 &
  pids+=($!)
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$build/Vorbel/vorbel" "${app_arguments[@]}" >"$work/vorbel.log" 2>&1 &
app=$!
app_started=$SECONDS
pids+=($app)

# btop and htop at a 1 s refresh, each on a terminal of its own. Their input is a pipe that stays
# open and silent: no key ever arrives.
mkfifo "$work/keys"
exec {keys}<>"$work/keys"
TERM=xterm-256color script -qfc "stty cols 160 rows 48; exec btop" /dev/null <"$work/keys" >/dev/null 2>&1 &
btop_terminal=$!
pids+=($btop_terminal)
TERM=xterm-256color script -qfc "stty cols 160 rows 48; exec htop -d 10" /dev/null <"$work/keys" >/dev/null 2>&1 &
htop_terminal=$!
pids+=($htop_terminal)
# gnome-system-monitor at a 1 s refresh on its Resources tab (its settings in a key file in the
# throw-away folder).
export GSETTINGS_BACKEND=keyfile
gsettings set org.gnome.gnome-system-monitor update-interval 1000
gsettings set org.gnome.gnome-system-monitor graph-update-interval 1000
gnome-system-monitor --show-resources-tab >"$work/gsm.log" 2>&1 &
gsm=$!
pids+=($gsm)

sleep "$settle"
# Ten seconds after its start the app gives back the pages starting used, once: start-up's
# cost, which the first phase would otherwise count as idle, or not, as the timing falls.
while ((SECONDS - app_started < 12)); do sleep 1; done
programs=(app btop htop gsm xvfb)
declare -A pid=([app]=$app [btop]="$(child_named "$btop_terminal" btop)" [htop]="$(child_named "$htop_terminal" htop)" [gsm]=$gsm
                [xvfb]=$xserver)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
hz="$(getconf CLK_TCK)"

# Measures every program for $seconds and prints one line each, then the app's ratios.
measure() {
  local title="$1" name
  declare -A start peak wakeups last owner share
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
    share[$name]="$(awk -v used="$(($(ticks "${pid[$name]}") - start[$name]))" -v hz="$hz" -v a="$began" -v b="$ended" \
                    'BEGIN { printf "%.2f", 100 * used / hz / (b - a) }')"
    awk -v share="${share[$name]}" -v a="$began" -v b="$ended" -v rss="$(rss_kib "${pid[$name]}")" -v peak="${peak[$name]}" \
        -v wake="${wakeups[$name]}" -v name="$name" \
        'BEGIN { printf "%-8s %10.2f %12.1f %14.1f %14.1f\n", name, share, wake / (b - a), rss / 1024, peak / 1024 }'
  done
  awk -v app="${share[app]}" -v btop="${share[btop]}" -v gsm="${share[gsm]}" -v a="$began" -v b="$ended" \
      -v load="$(cut -d' ' -f1 /proc/loadavg)" \
      'function ratio(x, y) { return y > 0 ? sprintf("%.2f", x / y) : "-" }
       BEGIN { printf "app / btop %s, app / gnome-system-monitor %s (CPU %% of one core over %.1f s, load %s)\n",
               ratio(app, btop), ratio(app, gsm), b - a, load }'
  echo
}

# The app's shown windows, one line each: id, title, position and size.
# (xwininfo, since xdotool counts a window manager's frame into the place.)
app_windows() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    xwininfo -id "$window" | awk -v id="$window" -v name="$(xdotool getwindowname "$window")" '
      /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
      END {print id, x, y, w, h, name}'
  done
}
# The shown window of the app titled $1, its id, place and size. The dropdown, the floating panel
# and the tray icon are all titled "Vorbel": the tray icon is the small one, the dropdown the one
# this script opened last from the icon ($dropdown).
dropdown=""
window_titled() {
  local title="$1" id x y width height name
  while read -r id x y width height name; do
    [[ "$name" == "$title" ]] && ((width > 40)) || continue
    if [[ "$title" == Vorbel ]] && [[ "$id" != "$dropdown" ]]; then continue; fi
    echo "$id $x $y $width $height"
    return
  done < <(app_windows)
  return 1
}
# The floating panel: the large "Vorbel" window that is not the dropdown.
floating_panel() {
  local id x y width height name
  while read -r id x y width height name; do
    if [[ "$name" == Vorbel ]] && ((width > 40)) && [[ "$id" != "$dropdown" ]]; then echo "$id"; return; fi
  done < <(app_windows)
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 1; }
tray_icon() {
  local id x y width height name
  while read -r id x y width height name; do
    if ((width <= 40)); then echo "$((x + width / 2)) $((y + height / 2))"; return; fi
  done < <(app_windows)
}
open_dropdown() {
  [[ -n "$dropdown" ]] && window_titled Vorbel >/dev/null && return
  local before id x y width height name
  before="$(floating_panel || true)"
  # shellcheck disable=SC2046
  click $(tray_icon)
  dropdown=""
  while read -r id x y width height name; do
    if [[ "$name" == Vorbel ]] && ((width > 40)) && [[ "$id" != "$before" ]]; then dropdown="$id"; fi
  done < <(app_windows)
  [[ -n "$dropdown" ]] || { echo "the dropdown did not open"; app_windows; exit 1; }
}
close_dropdown() {
  window_titled Vorbel >/dev/null || return 0
  xdotool key Escape
  sleep 1
}
# A footer button of the dropdown, by its place from the dropdown's left edge; the footer's
# buttons stand 59 px above its bottom edge.
press_footer() {
  local id x y width height
  open_dropdown
  read -r id x y width height < <(window_titled Vorbel)
  click $((x + $1)) $((y + height - 59))
}
close_window() {
  local id
  id="$(window_titled "$1" | cut -d' ' -f1)" || return 0
  wmctrl -ic "$id"
  sleep 1
}
# The floating panel closes from its context menu, whose last item is "Close".
close_floating_panel() {
  local id x y width height name
  id="$(floating_panel)" || return 0
  read -r id x y width height name < <(app_windows | awk -v id="$id" '$1 == id')
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3
  sleep 1
  xdotool key Up Return
  sleep 1
}
# With VORBEL_BENCH_PICTURES set to a folder, a picture of the screen for each phase.
picture() {
  [[ -n "${VORBEL_BENCH_PICTURES:-}" ]] || return 0
  mkdir -p "$VORBEL_BENCH_PICTURES"
  import -window root "$VORBEL_BENCH_PICTURES/$1.png"
}
# The detail window's options button stands 25 px in from its right and top edges; its time
# choices open beside it, "24 h" 53 px in from the right and 86 px down.
detail_range_24h() {
  local id x y width height
  read -r id x y width height < <(window_titled Details)
  xdotool windowactivate --sync "$id"
  click $((x + width - 25)) $((y + 23))
  click $((x + width - 53)) $((y + 86))
  xdotool key Escape
}

enter() {
  case "$1" in
    tray) ;;
    dropdown) open_dropdown ;;
    expanded)
      local id x y width height
      open_dropdown
      read -r id x y width height < <(window_titled Vorbel)
      click $((x + width - 67)) $((y + 50)) ;;
    detail-5m) window_titled Details >/dev/null || press_footer 74 ;;
    detail-24h) window_titled Details >/dev/null || press_footer 74; detail_range_24h ;;
    settings) close_window Details; press_footer 296 ;;
    panel) close_window Settings; press_footer 169 ;;
    closed) close_dropdown; close_window Details; close_window Settings; close_floating_panel ;;
  esac
  sleep "$settle"
}

echo "$(nproc) cores; app arguments: ${app_arguments[*]:-none}; busy: $busy; extra processes: $extra; ollama: $ollama"
echo
for phase in "${phases[@]}"; do
  enter "$phase"
  picture "$phase"
  measure "$phase: $(app_windows | awk '{printf "%s%s %sx%s", (NR > 1 ? ", " : ""), $6, $4, $5}')"
done
