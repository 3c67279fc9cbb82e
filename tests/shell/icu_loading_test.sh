#!/usr/bin/env bash
# icu_loading_test.sh PROGRAM: a program on the front end loads ICU only when a
# text it shows holds a character beyond ASCII, and then shows that text by
# ICU's properties. The dynamic loader names every library it loads.
set -u
source "$(dirname "$0")/check.sh"
program=$1

capture env LD_DEBUG=libs "$program" eor/portal=client_portal.dat bundle.krv --profile full
expect "ASCII line: parsed" "$status" 0
expect "ASCII line: no ICU library loaded" "$(grep -c 'libicu' <<<"$err")" 0

capture env LD_DEBUG=libs "$program" $'caf\u00e9.dat' $'e\u0301.krv'
expect "line beyond ASCII: a letter as itself, a combining accent escaped" "$status|$out" \
  $'0|Dat2KrvOptions { inputs: [DatInputSpec { path: "caf\u00e9.dat", namespace: None }], output: "e\\u{301}.krv", boot_landblock: 43444, profile: Full }'
expect_contains "line beyond ASCII: ICU's common library loaded" "$err" "libicuuc.so"
finish
