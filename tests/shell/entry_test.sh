#!/usr/bin/env bash
# entry_test.sh ASSETS_TOOL: streams, statuses and colour of a program built on
# the entry helper, lost writes, and what dat2krv-assets accepts.
set -u
source "$(dirname "$0")/check.sh"
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
run() { capture "$tool" "$@"; }

run --help
expect "help: status 0" "$status" 0
expect_contains "help: on standard output" "$out" "Usage: dat2krv-assets"
expect "help: nothing on standard error" "$err" ""
run -V
expect "version: standard output, status 0" "$status:$out:$err" "0:dat2krv-assets 0.1.0:"
for arguments in "--bogus" "sh" "" "man --output" "man man"; do
  run $arguments
  expect "error ($arguments): status 2, nothing on standard output" "$status:$out" "2:"
  expect_contains "error ($arguments): on standard error" "$err" "error: "
done
styled() { [[ $1 == *$'\e['* ]] && echo styled || echo plain; }
run --bogus
expect "no colour on a pipe" "$(styled "$err")" plain
FORCE_COLOR=1 run --bogus
expect "FORCE_COLOR colours a pipe" "$(styled "$err")" styled
NO_COLOR=1 FORCE_COLOR=1 run --bogus
expect "NO_COLOR wins" "$(styled "$err")" plain
CLICOLOR_FORCE=0 run --bogus
expect "CLICOLOR_FORCE=0 forces nothing" "$(styled "$err")" plain
CLICOLOR_FORCE=1 TERM=dumb run --bogus
expect "CLICOLOR_FORCE beats a dumb terminal" "$(styled "$err")" styled
FORCE_COLOR=1 run -h
expect "help coloured for its own stream" "$(styled "$out")" styled

# A lost write is said once, with the system's reason.
err=$("$tool" man 2>&1 >&-); status=$?
expect "closed standard output" "$status:$err" \
  "1:error: could not write to standard output: Bad file descriptor"
for kind in bash man -h; do
  err=$("$tool" $kind 2>&1 >/dev/full); status=$?
  expect "full standard output ($kind)" "$status:$err" \
    "1:error: could not write to standard output: No space left on device"
done
run bash -o /dev/full
expect "full file" "$status:$err" '1:error: could not write "/dev/full": No space left on device'
run bash -o "$scratch/missing/completion"
expect "file in no folder" "$status:$err" \
  "1:error: could not write \"$scratch/missing/completion\": No such file or directory"
mkdir "$scratch/cwd"
(cd "$scratch/cwd" && capture "$tool" bash -o - && [[ $status == 0 && $out == "# bash completion"* ]] &&
  [[ ! -e - ]]) && dash=standard || dash="a file named -"
expect "-o - writes to standard output" "$dash" standard

# Each shell's kind writes that shell's script.
generated=", generated from its command-line declaration."
for case in "bash:# bash completion for dat2krv$generated" "zsh:#compdef dat2krv" \
  "fish:# fish completion for dat2krv$generated"; do
  run "${case%%:*}"
  expect "${case%%:*}: its own script" "$status:$(head -n 1 <<<"$out")" "0:${case#*:}"
done

# The page's date: --date a calendar date, else SOURCE_DATE_EPOCH a count of
# seconds whose date has four digits; each wrong one named, with status 2.
page_date() { sed -n 's/^\.TH "[^"]*" 1 "\([^"]*\)".*/\1/p' <<<"$out"; }
for date in 2024-13-99 2023-02-29 2024-02-30 24-01-01 2024-1-1 2024-01-01x $'2024-01-01\n.so x' ""; do
  run man --date "$date"
  expect "--date $(printf %q "$date"): a usage error" "$status:$out" "2:"
  expect_contains "--date $(printf %q "$date"): said" "$err" "invalid value"
done
run man --date 2024-02-29
expect "--date a leap day" "$status:$(page_date)" "0:2024-02-29"
for epoch in "" abc -1 +1 " 1" 1e3 1.5 253402300800 99999999999999999999; do
  SOURCE_DATE_EPOCH=$epoch run man
  expect "SOURCE_DATE_EPOCH=$(printf %q "$epoch"): refused" "$status:$out" "2:"
  expect_contains "SOURCE_DATE_EPOCH=$(printf %q "$epoch"): named" "$err" "error: SOURCE_DATE_EPOCH"
done
for case in 0:1970-01-01 1700000000:2023-11-14 253402300799:9999-12-31 0000000000000086400:1970-01-02; do
  SOURCE_DATE_EPOCH=${case%%:*} run man
  expect "SOURCE_DATE_EPOCH=${case%%:*}" "$status:$(page_date)" "0:${case#*:}"
done
SOURCE_DATE_EPOCH=abc run man --date 2024-01-02
expect "--date wins over SOURCE_DATE_EPOCH" "$status:$(page_date)" "0:2024-01-02"
SOURCE_DATE_EPOCH=abc run bash
expect "SOURCE_DATE_EPOCH read for the page only" "$status" 0

# A program name no shell could complete is a usage error for every kind.
for name in $'dat2krv\ntouch pwned\n#' "a b" "" "a=b" -x $'tab\there'; do
  for kind in bash zsh fish man; do
    run "$kind" "--program=$name"
    expect "$kind --program $(printf %q "$name"): a usage error" "$status:$out" "2:"
    expect_contains "$kind --program $(printf %q "$name"): said" "$err" "invalid value"
  done
done
finish
