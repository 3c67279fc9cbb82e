#!/usr/bin/env bash
# fuzz.sh FUZZER SEEDS WORK SECONDS: runs a libFuzzer target from the committed
# seeds for a bounded time. New inputs and any crashing input go to WORK, never
# into the committed seeds.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds"
