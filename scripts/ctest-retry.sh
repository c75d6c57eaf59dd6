#!/usr/bin/env bash
# Runs the tests of one build folder once; the cases that fail are run again,
# one at a time, up to three runs in all, and each case that needed a second
# or third run is written by name to a list, marked "passed on retry" or
# "failed", so it is seen after the run.
#   scripts/ctest-retry.sh BUILD_DIR LIST_FILE [ctest options...]
# The exit code is non-zero when a case still fails after its retries.
set -uo pipefail
dir=$1
list=$2
shift 2
failed_log="$dir/Testing/Temporary/LastTestsFailed.log"

# The names in ctest's list of failed cases ("number:name" lines).
failed_names() { [ -f "$failed_log" ] && cut -d: -f2- "$failed_log"; }

rm -f "$failed_log"
if ctest --test-dir "$dir" "$@"; then
  exit 0
fi
first=$(failed_names)
if [ -z "$first" ]; then
  exit 1  # ctest failed before any case did (no cases, a bad option)
fi
echo "Running the failed cases again: $(echo "$first" | wc -l)"
still=""
if ! ctest --test-dir "$dir" --rerun-failed --repeat until-pass:2 --output-on-failure; then
  still=$(failed_names)
fi
while IFS= read -r name; do
  if printf '%s\n' "$still" | grep -qxF -- "$name"; then
    echo "$name: failed" >>"$list"
  else
    echo "$name: passed on retry" >>"$list"
  fi
done <<<"$first"
[ -z "$still" ]
