#!/usr/bin/env bash
# Prints every instruction budget against its measured figure, counted by
# callgrind (instructions are stable where wall time is not).
# Usage: tools/budgets.sh [BUILD_DIR]; exits 1 when a budget is exceeded.
set -euo pipefail
build=${1:-build/gcc}
driver=$build/bench/budget_driver
empty=$build/bench/empty_main
selftest=$build/apps/vennastrel-tools/dat2krv
parse=$build/bench/parse_main
bare=$build/bench/bare_main

instructions() {
  local out
  out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null)
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out"
}

# Instructions of one run of a workload: (count at K - count at 0) / K.
per_run() {
  local workload=$1 repeats=$2 n=${3:-1000}
  local base full
  base=$(instructions "$driver" "$workload" 0 "$n")
  full=$(instructions "$driver" "$workload" "$repeats" "$n")
  echo $(((full - base) / repeats))
}

status=0
row() {  # name measured budget
  local verdict=ok
  if (($2 > $3)); then verdict=OVER; status=1; fi
  printf '%-44s %12s %12s  %s\n' "$1" "$2" "$3" "$verdict"
}

printf '%-44s %12s %12s\n' "budget" "measured" "limit"
row "typical parse (instructions)" "$(per_run typical 50)" 15000
many_1k=$(per_run many 50 1000)
many_10k=$(per_run many 10 10000)
many_100k=$(per_run many 2 100000)
row "each extra positional, 1,000 to 10,000" $(((many_10k - many_1k) / 9000)) 200
row "each extra positional, 1,000 to 100,000" $(((many_100k - many_1k) / 99000)) 200
row "long help (instructions)" "$(per_run help 50)" 25000
row "unknown-option error with suggestion" "$(per_run error 50)" 30000
# tool remote add origin URL, the three-level declaration built and frozen each run.
row "subcommand parse, declaration included" "$(per_run subcommand 50)" 22500
into_1k=$(per_run into_options 20 1000)
printf '%-44s %12s\n' "conversion of 1,000 input specs (no budget)" "$into_1k"

empty_count=$(instructions "$empty")
selftest_count=$(instructions "$selftest")
ratio_percent=$((selftest_count * 100 / empty_count))
printf '%-44s %12s %12s\n' "empty main (whole process)" "$empty_count" ""
row "self-test process, % of empty main" "$ratio_percent" 130

# Start-up: a whole process that parses the typical line, against a main that
# links none of the project's libraries; rounded up, so that 110 means within 10 %.
bare_count=$(instructions "$bare")
parse_count=$(instructions "$parse" eor/portal=client_portal.dat eor/cell=client_cell_1.dat \
  bundle.krv --profile full)
printf '%-44s %12s %12s\n' "bare main, no project library (whole process)" "$bare_count" ""
printf '%-44s %12s %12s\n' "typical parse (whole process)" "$parse_count" ""
row "typical parse process, % of bare main" $(((parse_count * 100 + bare_count - 1) / bare_count)) 110
exit $status
