#!/usr/bin/env bash
# N copies of a Word 97 file to EPUB, side by side in one run: through the
# program's own loop and steps (run_kind word-epub --word, one office process
# for the run) and through the office suite's own batch conversion
# (soffice --headless --convert-to epub, one call for all N). Both start warm
# (a profile made by an untimed first conversion); in each round both run,
# one after the other, the first in turn; each side's median counts. Prints the ratio ours / the office suite's.
# Before the rounds, one run of ours is stopped under its first file, and the
# start of the next (one file) is timed: it starts from the profile template
# the warm run left, as every run does; beside it, one file from a fresh
# profile (no template) for comparison.
#   tools/word_bench/word-bench.sh [build folder] [N] [rounds] [file.doc]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build}"
n="${2:-6}"
rounds="${3:-5}"
corpus="${CONVERTER_CORPUS:-$here/../shared/corpus}"
doc="${4:-$corpus/doc/libreoffice-word97-book.doc}"
run_kind="$build/tools/run_kind/bin/run_kind"
[ -x "$run_kind" ] || { echo "$run_kind is not built" >&2; exit 1; }
soffice="$(command -v soffice || true)"
[ -n "$soffice" ] || { echo "soffice is not installed" >&2; exit 1; }
[ -f "$doc" ] || { echo "no such file: $doc" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/in" "$scratch/home" "$scratch/warm"
for i in $(seq 1 "$n"); do cp "$doc" "$scratch/in/book$i.doc"; done
cp "$doc" "$scratch/warm/warm.doc"
profile="file://$scratch/office-profile"

ours() {  # out folder, files...
  local out="$1"; shift
  HOME="$scratch/home" XDG_CONFIG_HOME= "$run_kind" word-epub --word --quiet --out "$out" "$@" >"$out.log" 2>&1
}
theirs() {
  local out="$1"; shift
  HOME="$scratch/home" "$soffice" "-env:UserInstallation=$profile" --headless --norestore \
    --convert-to epub --outdir "$out" "$@" >"$out.log" 2>&1
}
seconds() {  # command...: runs it, prints its wall time
  local start=$EPOCHREALTIME
  "$@" || { echo "failed: $*" >&2; return 1; }
  awk -v a="$EPOCHREALTIME" -v b="$start" 'BEGIN {print a - b}'
}
count() { find "$1" -maxdepth 1 -name '*.epub' | wc -l; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

mkdir "$scratch/warm-ours" "$scratch/warm-theirs"
ours "$scratch/warm-ours" "$scratch/warm/warm.doc"
theirs "$scratch/warm-theirs" "$scratch/warm/warm.doc"

# A run stopped (SIGINT, the tool's Stop) once its office process serves.
mkdir "$scratch/stopped"
HOME="$scratch/home" XDG_CONFIG_HOME= "$run_kind" word-epub --word --quiet --out "$scratch/stopped" \
  "$scratch"/in/*.doc >"$scratch/stopped.log" 2>&1 &
stopped=$!
for _ in $(seq 1 1200); do
  pgrep -P "$stopped" -x soffice.bin >/dev/null && break
  sleep 0.05
done
sleep 0.5
kill -INT "$stopped"
wait "$stopped" || true
work="$scratch/home/Tandrel files/Osprey"
[ -d "$work/word_profile" ] || { echo "the stopped run lost the profile template" >&2; exit 1; }
mkdir "$scratch/start-kept" "$scratch/start-fresh"
startKept=$(seconds ours "$scratch/start-kept" "$scratch/warm/warm.doc")
mv "$work/word_profile" "$work/word_profile.aside"
startFresh=$(seconds ours "$scratch/start-fresh" "$scratch/warm/warm.doc")
rm -rf "$work/word_profile"
mv "$work/word_profile.aside" "$work/word_profile"
printf 'one file after a stopped run: %.2f s (from a fresh profile: %.2f s)\n' "$startKept" "$startFresh"

oursTimes=() theirTimes=()
for r in $(seq 1 "$rounds"); do
  mkdir "$scratch/ours-$r" "$scratch/theirs-$r"
  # Each side goes first in every other round.
  if [ $((r % 2)) = 1 ]; then
    oursTimes+=("$(seconds ours "$scratch/ours-$r" "$scratch"/in/*.doc)")
    theirTimes+=("$(seconds theirs "$scratch/theirs-$r" "$scratch"/in/*.doc)")
  else
    theirTimes+=("$(seconds theirs "$scratch/theirs-$r" "$scratch"/in/*.doc)")
    oursTimes+=("$(seconds ours "$scratch/ours-$r" "$scratch"/in/*.doc)")
  fi
  for side in ours theirs; do
    got=$(count "$scratch/$side-$r")
    [ "$got" = "$n" ] || { echo "$side wrote $got of $n books (round $r)" >&2; cat "$scratch/$side-$r.log" >&2; exit 1; }
  done
  echo "round $r: ours ${oursTimes[-1]} s, soffice ${theirTimes[-1]} s"
done
o=$(printf '%s\n' "${oursTimes[@]}" | median)
t=$(printf '%s\n' "${theirTimes[@]}" | median)
printf 'N=%d copies of %s, median of %d rounds (load %s)\n' "$n" "$(basename "$doc")" "$rounds" \
  "$(cut -d' ' -f1 /proc/loadavg)"
awk -v o="$o" -v t="$t" -v n="$n" 'BEGIN {
  printf "ours (run_kind word-epub --word): %.1f s, %.2f s a file\n", o, o / n
  printf "soffice --convert-to epub, one call: %.1f s, %.2f s a file\n", t, t / n
  printf "ratio: %.2fx\n", o / t
}'
