#!/usr/bin/env bash
# entry_test.sh ASSETS_TOOL: streams, statuses and colour of a program built on
# the entry helper, and a standard output that is closed.
set -u
source "$(dirname "$0")/check.sh"
tool=$1
run() {  # run ARGS...: sets status, out and err
  local out_file err_file
  out_file=$(mktemp) err_file=$(mktemp)
  "$tool" "$@" >"$out_file" 2>"$err_file"
  status=$?
  out=$(cat "$out_file") err=$(cat "$err_file")
  rm -f "$out_file" "$err_file"
}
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
err=$("$tool" man 2>&1 >&-); status=$?
expect "closed standard output: a failure" "$status" 1
expect_contains "closed standard output: said on standard error" "$err" \
  "error: could not write to standard output"
finish
