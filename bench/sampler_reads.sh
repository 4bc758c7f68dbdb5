#!/usr/bin/env bash
# Counts the app's reads of other processes' memory maps (smaps_rollup, which the kernel makes
# by walking the process's page tables) and its sampler thread's CPU time while nothing is open,
# beside a load, in a private pid namespace: the app sees only the load's processes, not the
# rest of a shared machine. The loads:
#   stress   stress-ng --cpu 8: one executable forked into a worker per core
#   build    about six "compilers" at a time, each started by a driver of its own, writing
#            150-400 MB and living 2-6 s, as a build's are
# The app runs offscreen under strace, which stops it only at openat; both runs of a comparison
# pay for that alike.
#
# Usage: bench/sampler_reads.sh stress|build [seconds]     (root: it makes a pid namespace)
#   VORBEL_BUILD_DIR   the build to measure (default: build/ beside this script)
#   VORBEL_KEEP=1      keeps the app's output and the trace, and names their folder
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORBEL_BUILD_DIR:-$root/build}"
load="${1:?stress or build}" seconds="${2:-60}"

build_load() {
  local end=$((SECONDS + $1))
  while ((SECONDS < end)); do
    while (($(jobs -r | wc -l) >= 6)); do sleep 0.2; done
    bash -c "python3 -c \"import random, time; b = bytearray(b'\x01') * random.randint(150_000_000, 400_000_000); time.sleep(random.uniform(2, 6))\"; true" &
  done
  wait
}

measure() {
  local work
  work="$(mktemp -d)"
  mkdir -p "$work/config/vorbel" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  printf '{\n  "welcomeShown": true\n}\n' >"$work/config/vorbel/com.kelmora.vorbel.json"
  case "$load" in
    stress) stress-ng --cpu 8 --timeout "$((seconds + 20))s" >/dev/null 2>&1 & ;;
    build) build_load "$((seconds + 20))" >/dev/null 2>&1 & ;;
    *) echo "unknown load $load"; exit 2 ;;
  esac
  sleep 2
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    strace -f --seccomp-bpf -e trace=openat -o "$work/strace.log" -- "$build/Vorbel/vorbel" >"$work/app.log" 2>&1 &
  local tracer=$! app=""
  for _ in $(seq 50); do app="$(pgrep -P "$tracer" || true)"; [[ -n "$app" ]] && break; sleep 0.1; done
  sleep 3  # the app's threads start
  local ticks0 ticks1 opens0 opens1
  thread_ticks() { for task in /proc/"$app"/task/*; do echo "${task##*/} $(awk '{print $14 + $15}' "$task/stat")"; done | sort; }
  ticks0="$(thread_ticks)"
  opens0="$(grep -c smaps_rollup "$work/strace.log" || true)"
  sleep "$seconds"
  ticks1="$(thread_ticks)"
  opens1="$(grep -c smaps_rollup "$work/strace.log" || true)"
  kill "$app"
  wait "$tracer" 2>/dev/null || true
  # The sampler is the thread that reads the processes' statm files.
  local sampler
  sampler="$(grep statm "$work/strace.log" | awk '{print $1}' | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')"
  echo "$load, ${seconds}s: $((opens1 - opens0)) smaps_rollup reads"
  join <(echo "$ticks0") <(echo "$ticks1") | awk -v s="$seconds" -v sampler="$sampler" '
    { d = $3 - $2; all += d; if ($1 == sampler) own = d }
    END { printf "sampler thread %d ticks (%.3f%% of a core), whole app %d ticks (%.3f%%)\n", own, own / s, all, all / s }'
  if [[ -n "${VORBEL_KEEP:-}" ]]; then echo "kept in $work"; else rm -rf "$work"; fi
}

if [[ "${VORBEL_IN_NAMESPACE:-}" != 1 ]]; then
  exec unshare --pid --fork --mount-proc env VORBEL_IN_NAMESPACE=1 "$0" "$@"
fi
measure
