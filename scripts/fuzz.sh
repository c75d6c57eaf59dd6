#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each over its
# seeds, its regression fixtures and the corpus files of its type.
#   scripts/fuzz.sh        a short run of a fixed number of inputs per target (CI)
#   scripts/fuzz.sh 600    600 seconds per target, by hand
# A crash, a time-out, a memory blow-up or a write outside the target's folders
# fails the script; the input that did it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-}
corpus=${CONVERTER_CORPUS:-$(cd .. && pwd)/shared/corpus}

# target, its folder (dictionary, seeds/, regressions/), inputs of the short
# run, largest input, corpus files of its type
targets=(
  "mobi_fuzz services/larkspur/fuzz 3000 32768 mobi/*.mobi mobi/*.prc"
  "html_import_fuzz services/larkspur/fuzz 3000 32768 html/*.html html/*/*.html html/*/*.htm docs/html/*.html"
  "txt_fuzz services/larkspur/fuzz 4000 8192 txt/*.txt"
  "palmdoc_fuzz services/larkspur/fuzz 20000 8192"
  "huff_cdic_fuzz services/larkspur/fuzz 20000 16384 hostile/mobi-huff-*.mobi"
  "palmdb_fuzz services/larkspur/fuzz 10000 32768 mobi/*.mobi mobi/*.prc hostile/*.mobi"
  "docx_fuzz outside/heather/fuzz 2000 131072 docx/*.docx"
  "page_range_fuzz services/yarrow/fuzz 20000 256"
  "settings_fuzz src/fuzz 2000 8192"
  "chm_fuzz services/foxglove/fuzz 400 65536 chm/*.chm hostile/chm-*.chm"
  "hhc_fuzz services/foxglove/fuzz 4000 16384"
)

names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCONVERTER_FUZZ=ON -DCONVERTER_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${names[@]}"

scratch=$(mktemp -d)
work=
trap 'rm -rf "$scratch" ${work:+"$work"}' EXIT
# The targets write a book per input: a memory-backed folder is much faster.
# libFuzzer exits without clean-up, so their folders go in one we remove.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d /dev/shm/larkspur-fuzz-XXXXXX)
else
  work=$(mktemp -d)
fi
export TMPDIR=$work
mkdir -p build-fuzz/artifacts

# A slow machine runs fewer inputs rather than holding CI up.
cap=90
pids=()
for entry in "${targets[@]}"; do
  read -r target fuzz runs maxlen patterns <<<"$entry"
  # The corpus is read-only: its files are copied; new inputs go to a folder of the run.
  mkdir -p "$scratch/$target/new" "$scratch/$target/corpus"
  (cd "$corpus" 2>/dev/null && for f in $patterns; do
     [ -f "$f" ] && cp "$f" "$scratch/$target/corpus/$(echo "$f" | tr / _)"
   done) || true
  limit=(-runs="$runs" -max_total_time="$cap")
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  dict=()
  [ -f "$fuzz/$target.dict" ] && dict=(-dict="$fuzz/$target.dict")
  inputs=("$scratch/$target/new" "$scratch/$target/corpus")
  for dir in "$fuzz/seeds/$target" "$fuzz/regressions/$target"; do [ -d "$dir" ] && inputs+=("$dir"); done
  build-fuzz/fuzz/"$target" "${limit[@]}" "${dict[@]}" -max_len="$maxlen" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 "${inputs[@]}" \
    >"$scratch/$target.log" 2>&1 &
  pids+=("$!:$target")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then
    echo "$target: $(grep -E '^Done [0-9]+ runs' "$scratch/$target.log" || true)"
  else
    failed=1
    echo "$target FAILED:"
    tail -n 60 "$scratch/$target.log"
  fi
done
exit "$failed"
