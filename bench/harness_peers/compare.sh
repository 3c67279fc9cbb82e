#!/usr/bin/env bash
# The harness side by side with GoogleTest, doctest and Catch2 on the same
# generated cases, in one run: the lines the case header preprocesses to,
# the compiler's CPU time for one file of 100
# trivial cases (one integer check each) and of 100 cases of five comparison
# checks each, at -O0 and -O2; the size of a linked binary of 100 trivial
# cases; the time and instructions one more trivial case costs (10,000 cases
# against 1,000); whole runs of 1,000 and 10,000 trivial cases; and 64 cases
# of about 20 ms of computation each.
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
frameworks=(harness gtest doctest catch2)

# One translation unit as a team's case file is: the framework's header and
# the cases, compiled alone (doctest's and Catch2's implementation, and main,
# are in a file of their own).
compile_dir=$build/compile
includes="-I$root/libs/harness/include -I$root/libs/diagnostic/include -I$root/libs/fallible/include -I$root/libs/cli/include"

echo "== lines the header of a case file preprocesses to (g++ -E -P, standard headers included)"
for framework in "${frameworks[@]}"; do
  dir=$compile_dir/${framework}_trivial
  python3 "$root/bench/harness_peers/generate.py" "$framework" trivial 100 "$dir" 1
  printf '%-8s %10s\n' "$framework" \
    "$(head -n 1 "$dir/cases_00.cpp" | g++ -std=c++20 -x c++ -E -P $includes - | wc -l)"
done
echo
for workload in trivial checks; do
  for optimisation in -O0 -O2; do
    commands=()
    for framework in "${frameworks[@]}"; do
      dir=$compile_dir/${framework}_$workload
      python3 "$root/bench/harness_peers/generate.py" "$framework" "$workload" 100 "$dir" 1
      commands+=("$framework=g++ -std=c++20 $optimisation -c $dir/cases_00.cpp -o /dev/null -I$dir $includes")
    done
    echo "== compile one file of 100 $workload cases at $optimisation (the compiler's cpu s)"
    "$measure" "$rounds" "${commands[@]}"
    echo
  done
done

echo "== size of the linked binary of 100 trivial cases, stripped (bytes)"
for framework in "${frameworks[@]}"; do
  strip -o "$build/stripped" "${p}_${framework}_trivial_100"
  printf '%-8s %10s\n' "$framework" "$(stat -c %s "$build/stripped")"
done
rm -f "$build/stripped"
echo

echo "== one more trivial case (10,000 cases against 1,000; processors: $(nproc))"
"$root/bench/harness_peers/per_case.py" "$rounds" 1000 10000 \
  "harness=${p}_harness_trivial_{n}" \
  "harness-1-thread=${p}_harness_trivial_{n} --test-threads 1" \
  "gtest=${p}_gtest_trivial_{n}" \
  "doctest=${p}_doctest_trivial_{n}" \
  "catch2=${p}_catch2_trivial_{n}"
echo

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
