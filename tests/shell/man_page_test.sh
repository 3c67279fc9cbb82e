#!/usr/bin/env bash
# man_page_test.sh PAGE: the page passes both roff linters and renders its contents.
set -u
source "$(dirname "$0")/check.sh"
page=$1
lint=$(mandoc -T lint -W warning "$page" 2>&1); status=$?
expect "mandoc lint: no warnings" "$status:$lint" "0:"
warnings=$(groff -man -ww -z "$page" 2>&1)
expect "groff: no warnings" "$warnings" ""
rendered=$(mandoc -T ascii "$page" | col -b)
# The line below a heading, without its indent.
below() { sed -n "/^$1\$/{n;s/^ *//;p;q}" <<<"$rendered"; }
expect "synopsis: the positional's value names once" "$(below SYNOPSIS)" \
  "dat2krv [OPTIONS] <[NAMESPACE=]DAT ... KRV>..."
expect "arguments: the positional's value names once" "$(below ARGUMENTS)" \
  "<[NAMESPACE=]DAT ... KRV>..."
for text in "dat2krv - Strips one or more Asheron's Call DAT files" "[at least 2 values]" \
  "--profile <PROFILE>" "--boot-landblock <BOOT_LANDBLOCK>" "-h, --help" "-V, --version" \
  "Possible values:" "pruned" "micro" "boot: Phase 5.0 obj 8" "[default: full]" \
  "[default: 0xA9B4]" "\`namespace=path\`" "VERSION"; do
  expect_contains "renders: $text" "$rendered" "$text"
done
# The statuses of the entry helper, one a row.
statuses=$(sed -n '/^EXIT STATUS$/,/^[A-Z]/{s/^ *\([0-9]\) .*/\1/p}' <<<"$rendered" | paste -sd' ' -)
expect "exit status: 0, 1 and 2" "$statuses" "0 1 2"
for text in "0      Success; also after showing the help or the version." \
  "1      Failure, including output that could not be written." \
  "2      The command line was wrong"; do
  expect_contains "exit status: $text" "$rendered" "$text"
done
finish
