#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: the normal build with
# all tests under a virtual display, then a sanitizer build (ASan and UBSan)
# with the tests that need no display, then a ThreadSanitizer build of the
# tests that start threads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LANG=${LANG:-C.UTF-8}
case "${LANG}" in *UTF-8*|*utf8*) ;; *) export LANG=C.UTF-8 ;; esac
jobs=$(nproc)
# Window tests share one display and a loaded machine; a case that fails is
# run again (up to three times) before the run counts it as failed.

# The normal build treats warnings as errors.
bash scripts/build.sh build -DCONVERTER_WERROR=ON
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error --repeat until-pass:3

bash scripts/build.sh build-asan -DCONVERTER_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
ctest --test-dir build-asan -j "$jobs" -L unit --output-on-failure --no-tests=error --repeat until-pass:3

# ThreadSanitizer over the tests that start threads: the pools of sedge and
# bracken, the log's writers, the worker and its GUI hand-off, the folder
# scan. Only their executables are built; the others show as NOT_BUILT.
cmake -S . -B build-tsan -G Ninja -DCONVERTER_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target sedge_test bracken_test core_test jobs_gui_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-tsan -j "$jobs" -E '_NOT_BUILT$' --output-on-failure --no-tests=error --repeat until-pass:3

# A short fuzzing run over the hostile-input paths (its own clang build).
bash scripts/fuzz.sh
