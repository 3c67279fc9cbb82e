#!/usr/bin/env bash
# repeat.sh N COMMAND...: runs COMMAND N times, stopping at the first failure.
set -u
count=$1
shift
for ((i = 1; i <= count; i++)); do
  if ! output=$("$@" 2>&1); then
    printf 'run %d of %d failed:\n%s\n' "$i" "$count" "$output" >&2
    exit 1
  fi
done
echo "$count runs passed"
