#!/usr/bin/env bash
# The harness's run time on its benchmark workloads: 1,000 and 10,000 trivial
# cases, and 64 cases of about 20 ms of computation on as many threads as
# there are processors against one thread. Medians of ROUNDS interleaved runs.
# Usage: tools/harness-bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build/gcc}
rounds=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target harness_bench_harness_trivial_1000 \
  harness_bench_harness_trivial_10000 harness_bench_harness_compute_64 >&2
p=$build/bench/harness_peers/harness_bench_harness
"$root/bench/harness_peers/measure.py" "$rounds" \
  "trivial_1000=${p}_trivial_1000" \
  "trivial_1000-1-thread=${p}_trivial_1000 --test-threads 1" \
  "trivial_10000=${p}_trivial_10000" \
  "trivial_10000-1-thread=${p}_trivial_10000 --test-threads 1" \
  "compute_64=${p}_compute_64" \
  "compute_64-serial=${p}_compute_64 --test-threads 1"
echo "processors: $(nproc); compute_64 should take at most 1.1 x serial / processors"
