#!/usr/bin/env bash
# print_options_test.sh PROGRAM: the example engine entry prints the options
# record on standard output and keeps the entry helper's streams and statuses.
set -u
source "$(dirname "$0")/check.sh"
program=$1

capture "$program" eor/portal=client_portal.dat eor/cell=client_cell_1.dat bundle.krv --profile boot
expect "typical line: status, record, nothing on standard error" "$status|$out|$err" \
  '0|Dat2KrvOptions { inputs: [DatInputSpec { path: "client_portal.dat", namespace: Some("eor/portal") }, DatInputSpec { path: "client_cell_1.dat", namespace: Some("eor/cell") }], output: "bundle.krv", boot_landblock: 43444, profile: Boot }|'
capture "$program" =a.dat $'out\n.krv' --boot-landblock ff
expect "plain path, escaped output, landblock" "$status|$out" \
  '0|Dat2KrvOptions { inputs: [DatInputSpec { path: "=a.dat", namespace: None }], output: "out\n.krv", boot_landblock: 255, profile: Full }'

capture "$program" --help
expect "help: status 0, nothing on standard error" "$status|$err" "0|"
expect_contains "help on standard output" "$out" "Usage: "
for arguments in "only-one.dat" "a b --profile bogus" "a b --boot-landblock xyz" "--bogus"; do
  capture "$program" $arguments
  expect "error ($arguments): status 2, nothing on standard output" "$status|$out" "2|"
  expect_contains "error ($arguments): on standard error" "$err" "error: "
done

err=$("$program" a b 2>&1 >/dev/full); status=$?
expect "full standard output: status 1" "$status" 1
expect_contains "full standard output: said with its reason" "$err" \
  "could not write to standard output: No space left on device"
finish
