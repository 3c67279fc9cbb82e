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
for text in "dat2krv - Strips one or more Asheron's Call DAT files" "SYNOPSIS" \
  "dat2krv [OPTIONS] <[NAMESPACE=]DAT ... KRV>" \
  "--profile <PROFILE>" "--boot-landblock <BOOT_LANDBLOCK>" "-h, --help" "-V, --version" \
  "Possible values:" "pruned" "micro" "boot: Phase 5.0 obj 8" "[default: full]" \
  "[default: 0xA9B4]" "\`namespace=path\`" "VERSION"; do
  expect_contains "renders: $text" "$rendered" "$text"
done
finish
