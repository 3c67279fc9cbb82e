#!/usr/bin/env bash
# The harness side by side with GoogleTest, doctest and Catch2 on the same
# generated cases, in one run: 1,000 and 10,000 trivial cases (one integer
# check each) and 64 cases of about 20 ms of computation each.
# Usage: bench/harness_peers/compare.sh [ROUNDS]   (default 5; medians are shown)
# Installs doctest-dev and catch2 from Debian's packages if they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-5}
"$root/tools/ensure-packages.sh" doctest-dev catch2
build=$root/build/harness-peers
cmake --preset gcc -B "$build" -DHARNESS_PEERS=ON >/dev/null
cmake --build "$build" --target harness_bench_programs >&2
p=$build/bench/harness_peers/harness_bench
measure=$root/bench/harness_peers/measure.py

for workload in trivial_1000 trivial_10000; do
  echo "== $workload (processors: $(nproc))"
  "$measure" "$rounds" \
    "harness=${p}_harness_$workload" \
    "harness-1-thread=${p}_harness_$workload --test-threads 1" \
    "gtest=${p}_gtest_$workload" \
    "doctest=${p}_doctest_$workload" \
    "catch2=${p}_catch2_$workload"
  echo
done
echo "== compute_64 (processors: $(nproc); the goal: the harness within 10 % of serial / processors)"
"$measure" "$rounds" \
  "harness=${p}_harness_compute_64" \
  "harness-serial=${p}_harness_compute_64 --test-threads 1" \
  "gtest=${p}_gtest_compute_64"
