#!/usr/bin/env bash
# under-load.sh COMMAND...: runs COMMAND while a busy loop keeps every
# processor busy, and stops the loops however COMMAND ends. A suite that passes
# here does not depend on being scheduled promptly.
set -uo pipefail

loops=()
stop_loops() {
  ((${#loops[@]} > 0)) && kill "${loops[@]}" 2>/dev/null
  wait "${loops[@]}" 2>/dev/null
  loops=()
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < $(nproc); i++)); do
  (while :; do :; done) &
  loops+=($!)
done
echo "under load: ${#loops[@]} busy loops, one for each processor" >&2
"$@"
