#!/usr/bin/env bash
# Compares two builds with bench/idle_tray.sh, each on its own display beside its own peers, run
# at the same time and then again with the order of their starts swapped: of two copies started
# together the one started second reads higher, by more than a tenth of the work a change
# usually saves. Prints, per phase, each build's app CPU share in both runs, its mean, and the
# mean of its ratios to btop and gnome-system-monitor.
#
# Usage: bench/idle_tray_pair.sh [seconds per phase] <build dir A> <build dir B> [idle_tray options]
# The runs' whole outputs stay in the folder it names at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
(($# >= 2)) || { sed -n '8p' "$0"; exit 2; }
a="$1" b="$2"
shift 2
out="$(mktemp -d /tmp/idle_tray_pair.XXXXXX)"

options=("$@")
# Both builds at once, the first named started first.
pair() {  # pair <build> <its output> <build> <its output>
  VORBEL_BUILD_DIR="$1" "$root/bench/idle_tray.sh" "$seconds" "${options[@]}" >"$2" 2>&1 &
  local first=$!
  VORBEL_BUILD_DIR="$3" "$root/bench/idle_tray.sh" "$seconds" "${options[@]}" >"$4" 2>&1 &
  local second=$!
  wait "$first" && wait "$second" || { echo "a run failed: see $out"; exit 1; }
}
pair "$a" "$out/a-first.txt" "$b" "$out/b-second.txt"
pair "$b" "$out/b-first.txt" "$a" "$out/a-second.txt"

# Per phase, in the order run: each build's app CPU in both runs and the means of it and its ratios.
echo "A: $a"
echo "B: $b"
awk '
  FNR == 1 {run = FILENAME; sub(/.*\//, "", run); sub(/\.txt$/, "", run)}
  /^[a-z0-9-]+: / {phase = $1; sub(":", "", phase); if (!(phase in seen)) {seen[phase]; order[++n] = phase}}
  /^app +[0-9]/ {cpu[run, phase] = $2}
  /^app \/ btop/ {b = $4; sub(",", "", b); btop[run, phase] = b; gsm[run, phase] = $8}
  function line(who, p) {
    return sprintf("%s %.2f (first), %.2f (second): %.2f %% of a core, %.2fx btop, %.2fx gsm", toupper(who),
                   cpu[who "-first", p], cpu[who "-second", p], (cpu[who "-first", p] + cpu[who "-second", p]) / 2,
                   (btop[who "-first", p] + btop[who "-second", p]) / 2, (gsm[who "-first", p] + gsm[who "-second", p]) / 2)
  }
  END {for (i = 1; i <= n; ++i) printf "%-12s %s\n%-12s %s\n", order[i], line("a", order[i]), "", line("b", order[i])}
' "$out/a-first.txt" "$out/b-second.txt" "$out/b-first.txt" "$out/a-second.txt"
echo "every program's figures and the load, per run: $out"
