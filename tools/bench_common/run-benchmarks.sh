#!/usr/bin/env bash
# Every benchmark in one run: larkspur's text and MOBI jobs and the PDF
# engine's jobs, each against the other tools on the same files, and ferrule
# on books of one very long word.
#   tools/bench_common/run-benchmarks.sh [build folder] [runs]
# Measure a release build (the default build type is RelWithDebInfo).
set -uo pipefail
build="${1:-build}"
runs="${2:-5}"
tools="$build/tools"
for t in larkspur_bench bracken_bench ferrule_bench; do
  [ -x "$tools/$t" ] || { echo "$tools/$t is not built" >&2; exit 1; }
done
for anchor in mobitool pdftotext pandoc mutool; do
  command -v "$anchor" >/dev/null || echo "missing: $anchor (tools/bench_common/install-anchors.sh)"
done
"$tools/larkspur_bench" -r "$runs"
echo
"$tools/bracken_bench" "" "$runs"
echo
"$tools/ferrule_bench" -r "$runs"
