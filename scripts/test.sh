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
# -noreset: an X server resets when its last client leaves, and a test that
# connects during that reset cannot start its toolkit.
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

# The normal build treats warnings as errors. Every case runs once and a
# failure fails. The window cases share one display; the cases that move the
# real pointer (label "gui_pointer") get a display of their own and run one at a
# time, so that no other test's window can take their clicks.
bash scripts/build.sh build -DCONVERTER_WERROR=ON
status=0
"${display[@]}" ctest --test-dir build -j "$jobs" -LE gui --output-on-failure --no-tests=error || status=1
"${display[@]}" ctest --test-dir build -j "$jobs" -L gui -LE pointer --output-on-failure --no-tests=error || status=1
"${display[@]}" ctest --test-dir build -j 1 -L pointer --output-on-failure --no-tests=error || status=1
[ "$status" = 0 ]

bash scripts/build.sh build-asan -DCONVERTER_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
# A sanitizer report is never a fluke: the sanitizer builds run each case once.
ctest --test-dir build-asan -j "$jobs" -L unit --output-on-failure --no-tests=error

# ThreadSanitizer over the tests that start threads: the pools of sedge and
# bracken, the log's writers, the worker and its GUI hand-off, the folder
# scan. Only their executables are built; the others show as NOT_BUILT.
cmake -S . -B build-tsan -G Ninja -DCONVERTER_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target sedge_test bracken_test core_test jobs_gui_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp "${display[@]}" \
  ctest --test-dir build-tsan -j "$jobs" -E '_NOT_BUILT$' --output-on-failure --no-tests=error

# A short fuzzing run over the hostile-input paths (its own clang build).
bash scripts/fuzz.sh
