#!/usr/bin/env bash
# Counts, under callgrind, the instructions the detail window spends in each frame on the
# display: laying out, drawing into its kept picture, telling what slid, copying what is left into
# the window's backing store and sending it to the X server (everything below its relayout). The
# benchmarks draw into an image; this counts the way a shown window goes. With --mock the window
# shows made-up machines (every figure moving), which differ less from run to run than the live
# machine does; a frame's count still follows what the charts showed, so compare runs of a
# similar number of frames, or several runs.
#
# The app runs on a private X server (Xvfb) with openbox and no tray host, so the dropdown's
# content opens in a window of its own; the detail window opens from its footer button by a
# click (xdotool). After the window has settled, callgrind's counts are zeroed and written out
# $seconds later. Prints the instructions a frame below the relayout, in the drawing, in telling
# what slid, in the paint into the backing store and in its flush to the X server, and the
# bytes the app wrote meanwhile (mostly the images it sent to the X server).
#
# Usage: bench/frame_path.sh [--mock] [seconds] [output folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
app_arguments=()
if [[ "${1:-}" == --mock ]]; then app_arguments+=(-mock); shift; fi
seconds="${1:-40}"
out="${2:-/tmp/frame-path}"
mkdir -p "$out"

source "$root/bench/headless_session.sh"
ensure_packages openbox xdotool x11-utils xvfb dbus valgrind
start_session 1920x1080x24
write_run_settings
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
counts="$out/callgrind.out"
rm -f "$counts"*
valgrind --tool=callgrind --toggle-collect='vorbel::HostingView::relayout*' --callgrind-out-file="$counts" \
  "$build/Vorbel/vorbel" "${app_arguments[@]}" >"$out/vorbel.log" 2>&1 &
app=$!
pids+=($app)

shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
window=""
for _ in $(seq 240); do
  window="$(shown Vorbel || true)"
  [[ -n "$window" ]] && break
  sleep 1
done
[[ -n "$window" ]] || { echo "the monitor's window did not open"; exit 1; }
sleep 20
read -r x y height < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                                                   /Height:/ {h = $NF} END {print x, y, h}')
# The footer's detail button stands 74 px in from the left, 59 px above the bottom edge.
xdotool mousemove $((x + 74)) $((y + height - 59)) click 1
for _ in $(seq 60); do [[ -n "$(shown Details || true)" ]] && break; sleep 1; done
[[ -n "$(shown Details || true)" ]] || { echo "the detail window did not open"; exit 1; }
xdotool mousemove 1910 1070  # no hover over either window
sleep 20

written() { awk '/^wchar/ {print $2}' "/proc/$app/io"; }
before="$(written)"
callgrind_control -z "$app" >/dev/null 2>&1
sleep "$seconds"
after="$(written)"
callgrind_control -d measured "$app" >/dev/null 2>&1
sleep 2
measured="$(ls -t "$counts".* | head -1)"

# Inclusive instructions of a function, and how often it was called (callgrind names a function
# in full once, by its number after that).
callgrind_annotate --inclusive=yes --threshold=100 "$measured" >"$out/annotated.txt" 2>/dev/null
inclusive() { grep -m1 -F "$1" "$out/annotated.txt" | awk '{gsub(",", "", $1); print $1}'; }
calls() {
  awk -v name="$1" '
    /^c?fn=\([0-9]+\)/ {
      split($1, part, "=")
      if (NF > 1 && index($0, name)) wanted[part[2]] = 1
      if ($0 ~ /^cfn=/) current = (part[2] in wanted)
      next
    }
    /^calls=/ && current { split($1, c, "="); total += c[2] }
    END { print total + 0 }' "$measured"
}
frames="$(calls 'vorbel::HostingView::moveSlidPixels(')"
((frames > 0)) || { echo "no frame was counted"; exit 1; }
echo "$frames frames in $seconds s; instructions a frame:"
for part in 'vorbel::HostingView::relayout(' 'vorbel::HostingView::drawBands(' 'vorbel::slidPixels(' \
            'vorbel::HostingView::paintEvent(' 'QBackingStore::flush('; do
  printf '  %-36s %10d\n' "${part%(}" $(( $(inclusive "$part") / frames ))
done
echo "bytes written a frame: $(( (after - before) / frames ))"
