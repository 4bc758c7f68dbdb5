#!/usr/bin/env bash
# Times the start: from the app's exec to its tray item's first paint (the app's own line
# "bench: tray item shown after N s (M s of processor time)", counted from the process's start
# as the kernel keeps it; the processor time is what the app spent until then, which a busy
# machine does not stretch),
# beside btop's first frame (from its exec to the first full screen it writes to its terminal),
# in the same session, several times each. Goal: the app's first paint under 0.4 s.
#
# Both run on a private X server (Xvfb) with a tray host (trayer) and a private session bus; the
# app on the live source with settings and history in a throw-away folder, so each start is a
# first start of a seen installation (no welcome window). The machine's load average is printed
# with each pair: compare the two in the same row. Where the app reports it, its processor time
# until the paint is split into its own (user) and the kernel's work for it (system: page
# faults, files and libraries mapped), with its page faults, the threads then running and the
# times its main thread waited (for another thread, the display, a bus peer or the disk).
# Usage: bench/first_paint.sh [--busy] [--against BUILD_DIR] [starts]
#   --busy      stress-ng --cpu $(nproc) beside both for the whole run
#   --against   also starts that build's app (an earlier one) in every round, before or after
#               this one by turns, so both meet the same load; its paint and processor time are
#               printed beside this one's, with the ratio of their medians
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
busy=false
against=""
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --busy) busy=true; shift ;;
    --against) against="$2"; shift 2 ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
done
starts="${1:-5}"

source "$root/bench/headless_session.sh"
ensure_packages btop trayer xvfb dbus bsdutils procps stress-ng
[[ -x "$build/Vorbel/vorbel" ]] || "$root/scripts/build"
start_session 1920x1080x24
write_run_settings
start_tray_host
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
if $busy; then
  stress-ng --cpu "$(nproc)" --quiet &
  pids+=($!)
  sleep 2
fi

# Seconds from btop's exec to the moment its terminal has received a whole first frame (the
# box titles of its last box drawn), polled every 5 ms.
btop_first_frame() {
  local out="$work/btop.out" began now
  : >"$out"
  began="$(date +%s.%N)"
  TERM=xterm-256color script -qfc "stty cols 160 rows 48; exec btop" "$out" </dev/zero >/dev/null 2>&1 &
  local runner=$!
  for _ in $(seq 1000); do
    grep -q "proc" "$out" 2>/dev/null && break
    sleep 0.005
  done
  now="$(date +%s.%N)"
  local btop
  btop="$(pgrep -P "$runner" -x btop || true)"
  kill "$runner" ${btop:+"$btop"} 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  awk -v a="$began" -v b="$now" 'BEGIN{printf "%.3f", b - a}'
}

# The paint and cost line of one start of the app in build folder $1.
app_first_paint() {
  local log="$work/vorbel.log" shown="" cost=""
  VORBEL_BENCH_MARKS=1 "$1/Vorbel/vorbel" >"$log" 2>&1 &
  local app=$!
  for _ in $(seq 300); do
    shown="$(sed -n 's/^bench: tray item shown after \([0-9.]*\) s (\([0-9.]*\) s of processor time)$/\1 \2/p' "$log")"
    [[ -n "$shown" ]] && break
    sleep 0.05
  done
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  cost="$(sed -n 's/^bench: start cost: \([0-9.]*\) s user, \([0-9.]*\) s system, \([0-9]*\) minor faults, \([0-9?]*\) threads$/\1 \2 \3 \4 -/p
                 s/^bench: start cost: \([0-9.]*\) s user, \([0-9.]*\) s system, \([0-9]*\) minor faults, \([0-9?]*\) threads, \([0-9?]*\) waits$/\1 \2 \3 \4 \5/p' "$log")"
  echo "${shown:-none -} ${cost:-- - - - -}"
}

echo "$(nproc) cores; busy: $busy${against:+; earlier build: $against}"
# The earlier build's columns, empty without one.
earlier_header=() earlier_format=""
[[ -n "$against" ]] && earlier_header=("earlier paint s" "earlier CPU s" "earlier waits") earlier_format=" %15s %13s %13s"
printf "%-6s %12s %12s %8s %8s %8s %8s %6s %14s$earlier_format %6s\n" start "app paint s" "app CPU s" "user s" "system s" faults \
  threads waits "btop frame s" "${earlier_header[@]}" load
paints=() cpus=() btops=() waits_all=() earlier_paints=() earlier_cpus=() earlier_waits=()
for i in $(seq "$starts"); do
  earlier=()
  # By turns first and second, so that neither always meets the machine the other left; this
  # build first in round 1, which pays for starting the session's services (the portal).
  if [[ -n "$against" ]] && ! ((i % 2)); then read -r -a earlier <<<"$(app_first_paint "$against")"; fi
  read -r paint cpu user system faults threads waits <<<"$(app_first_paint "$build")"
  if [[ -n "$against" ]] && ((i % 2)); then read -r -a earlier <<<"$(app_first_paint "$against")"; fi
  btop="$(btop_first_frame)"
  printf "%-6s %12s %12s %8s %8s %8s %8s %6s %14s$earlier_format %6s\n" "$i" "$paint" "${cpu:--}" "$user" "$system" "$faults" \
    "$threads" "$waits" "$btop" ${against:+"${earlier[0]}" "${earlier[1]}" "${earlier[6]}"} "$(cut -d' ' -f1 /proc/loadavg)"
  paints+=("$paint") cpus+=("$cpu") btops+=("$btop") waits_all+=("$waits")
  [[ -n "$against" ]] && earlier_paints+=("${earlier[0]}") earlier_cpus+=("${earlier[1]}") earlier_waits+=("${earlier[6]}")
  sleep 1
done
median() { printf '%s\n' "$@" | { grep -E '^[0-9.]+$' || true; } | sort -n | awk '{v[NR]=$1} END {print NR ? (NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2) : "-"}'; }
app_median="$(median "${paints[@]}")" btop_median="$(median "${btops[@]}")"
earlier_medians=()
[[ -n "$against" ]] &&
  earlier_medians=("$(median "${earlier_paints[@]}")" "$(median "${earlier_cpus[@]}")" "$(median "${earlier_waits[@]}")")
printf "%-6s %12s %12s %8s %8s %8s %8s %6s %14s$earlier_format\n" median "$app_median" "$(median "${cpus[@]}")" "" "" "" "" \
  "$(median "${waits_all[@]}")" "$btop_median" "${earlier_medians[@]}"
awk -v a="$app_median" -v b="$btop_median" 'BEGIN { if (b > 0) printf "app paint / btop frame (medians): %.2f\n", a / b }'
if [[ -n "$against" ]]; then
  awk -v a="${earlier_medians[0]}" -v b="$btop_median" -v n="$app_median" 'BEGIN {
    if (b > 0) printf "earlier paint / btop frame (medians): %.2f\n", a / b
    if (a > 0) printf "app paint / earlier paint (medians): %.2f\n", n / a }'
fi
