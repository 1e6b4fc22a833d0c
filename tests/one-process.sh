#!/usr/bin/env bash
# The whole test binary as one process, the way a developer runs it, so that
# every test keeps passing after any other: in the order of the sources, or
# shuffled with the given seed. Only the failures are printed in full.
# Usage: one-process.sh TEST_BINARY [SEED]
set -u
binary=$1 seed=${2:-}
args=(--gtest_brief=1)
[ -n "$seed" ] && args+=(--gtest_shuffle "--gtest_random_seed=$seed")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$binary" "${args[@]}" >"$log" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  cat "$log"
  echo "FAIL: ${binary##*/} ${args[*]} ended with status $rc"
  exit 1
fi
echo "$(grep -E '^\[  PASSED  \]' "$log") as one process${seed:+, shuffled with seed $seed}"
