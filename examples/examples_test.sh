#!/usr/bin/env bash
# examples_test.sh BIN_DIR: the example programs of the guides, run as a
# user runs them: what each prints on standard output and standard error,
# and its exit status, for normal use, help, version and wrong lines.
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
source "$here/../tests/shell/check.sh"
PATH=$bin:$PATH
unset NO_COLOR CLICOLOR_FORCE FORCE_COLOR
cd "$scratch"

# run NAME STATUS STDOUT STDERR COMMAND...: the command's status and streams.
run() {
  local name=$1 status_expected=$2 out_expected=$3 err_expected=$4
  shift 4
  capture "$@"
  expect "$name" "$status|$out|$err" "$status_expected|$out_expected|$err_expected"
}
usage_error() {  # usage_error NAME STDERR COMMAND...
  local name=$1 err_expected=$2
  shift 2
  run "$name" 2 "" "$err_expected" "$@"
}
more="For more information, try '--help'."

# dry-copy: SRC... DEST.
run "dry-copy: one source is copied to DEST" 0 "notes.txt -> copy.txt" "" dry-copy notes.txt copy.txt
run "dry-copy: several sources go into DEST" 0 $'a.txt -> backup/a.txt\ndocs/b.txt -> backup/b.txt\n2 copies' "" \
  dry-copy -v a.txt docs/b.txt backup
run "dry-copy: DEST ending in / is a folder" 0 "photos/ -> backup/photos, recursively" "" \
  dry-copy --recursive photos/ backup/
run "dry-copy: -- ends the options" 0 "-v -> backup/-v" "" dry-copy -- -v backup/
run "dry-copy: the program's own failure" 1 "" "dry-copy: '..' names no file to copy into a folder" \
  dry-copy a.txt .. backup
usage_error "dry-copy: one path is not enough" \
  $'error: the following required argument was not provided: <DEST>\n\nUsage: dry-copy <SRC>... <DEST>\n\n'"$more" \
  dry-copy backup
usage_error "dry-copy: an unknown option" \
  $'error: unexpected argument "--verbsoe" found\n\n  tip: a similar argument exists: \'--verbose\'\n\nUsage: dry-copy --verbose <SRC>... <DEST>\n\n'"$more" \
  dry-copy --verbsoe a b
usage_error "dry-copy: a flag given twice" \
  $'error: the argument \'--recursive\' cannot be used multiple times\n\nUsage: dry-copy [OPTIONS] <SRC>... <DEST>\n\n'"$more" \
  dry-copy -r -r a b
capture dry-copy --help
expect "dry-copy --help: status 0, standard output only" "$status|$err" "0|"
expect_contains "dry-copy --help: the usage line" "$out" "Usage: dry-copy [OPTIONS] <SRC>... <DEST>"
run "dry-copy --version" 0 "dry-copy 1.0.0" "" dry-copy --version
err=$(dry-copy a b 2>&1 >/dev/full)
expect "dry-copy: a lost write is status 1, said once" "$?|$err" \
  "1|error: could not write to standard output: No space left on device"

# thumbnail: an enumeration and numbers with bounds.
run "thumbnail: the defaults" 0 \
  $'image:     cat.jpg\nthumbnail: cat.256.png\nwidth:     256 pixels\ngamma:     1\nsharpen:   yes' "" \
  thumbnail cat.jpg
run "thumbnail: every setting" 0 \
  $'image:     a/cat.jpg\nthumbnail: a/cat.64.webp\nwidth:     64 pixels\nquality:   100%\ngamma:     2.2\nsharpen:   no' "" \
  thumbnail -f webp -w 64 -q 100 --gamma 2.2 --sharpen=off a/cat.jpg
run "thumbnail: another folder" 0 \
  $'image:     a/cat.jpg\nthumbnail: small/cat.256.png\nwidth:     256 pixels\ngamma:     1\nsharpen:   yes' "" \
  thumbnail --output-dir small a/cat.jpg
# Each row: the option and its value as one or two elements, the argument's
# display form, the value and the reason.
while IFS='|' read -r option argument value cause; do
  read -ra option <<<"$option"
  usage_error "thumbnail ${option[*]}" \
    "error: invalid value \"$value\" for '$argument': $cause"$'\n\n'"$more" thumbnail "${option[@]}" cat.jpg
done <<'ROWS'
-w 15|--width <PIXELS>|15|too small; the minimum is 16 pixels
--width=4097|--width <PIXELS>|4097|too large; the maximum is 4096 pixels
--width=-1|--width <PIXELS>|-1|too small; the minimum is 16 pixels
-w 1.5|--width <PIXELS>|1.5|expected a whole number of pixels
-q 0|--quality <PERCENT>|0|too small; the minimum is 1
--gamma 0.05|--gamma <GAMMA>|0.05|too small; the minimum is 0.1
--gamma nan|--gamma <GAMMA>|nan|expected a number
--gamma 1e999|--gamma <GAMMA>|1e999|too large; the maximum is 10
--sharpen maybe|--sharpen <BOOL>|maybe|expected one of true, false, yes, no, on, off, 1 or 0
ROWS
usage_error "thumbnail: a negative number after a space is read as an option" \
  $'error: unexpected argument "-1" found\n\n  tip: to pass \'-1\' as a value, use \'-- -1\'\n  tip: to pass \'-1\' as the value of \'-w\', use \'-w=-1\'\n\nUsage: thumbnail [OPTIONS] <IMAGE>\n\n'"$more" \
  thumbnail -w -1 cat.jpg
usage_error "thumbnail: a value outside the enumeration, with the close one" \
  $'error: invalid value "jpg" for \'--format <FORMAT>\'\n  [possible values: png, jpeg, webp]\n\n  tip: a similar value exists: \'jpeg\'\n\n'"$more" \
  thumbnail -f jpg cat.jpg
usage_error "thumbnail: no image" \
  $'error: the following required argument was not provided: <IMAGE>\n\nUsage: thumbnail --width <PIXELS> <IMAGE>\n\n'"$more" \
  thumbnail -w 64
capture thumbnail -h
expect "thumbnail -h: the possible values in the summary" "$status|$err|$(grep -- --format <<<"$out")" \
  "0||  -f, --format <FORMAT>    The thumbnail's file format [default: png] [possible values: png, jpeg, webp]"
capture thumbnail --help
expect_contains "thumbnail --help: each value with its help" "$out" "          - webp: lossy, the smallest files"

# greet: prints its own completion script and manual page.
run "greet: the default name" 0 "Hello, world!" "" greet
run "greet: a name, in capitals" 0 "HELLO, ADA!" "" greet --shout Ada
usage_error "greet: a second name" \
  $'error: unexpected argument "Bob" found\n\nUsage: greet [NAME]\n\n'"$more" greet Ada Bob
usage_error "greet: a shell it cannot complete for" \
  $'error: invalid value "ksh" for \'--completions <SHELL>\'\n  [possible values: bash, zsh, fish]\n\n  tip: a similar value exists: \'zsh\'\n\n'"$more" \
  greet --completions ksh
for shell in bash zsh fish; do
  capture greet --completions "$shell"
  expect "greet --completions $shell: status 0, nothing on standard error" "$status|$err" "0|"
  printf '%s\n' "$out" >"greet.$shell"
  "$shell" -n "greet.$shell"
  expect "greet --completions $shell: $shell reads the script" "$?" 0
done
# bash offers what the declaration holds, through the generated script.
completed=$(timeout 120 bash -c 'source "$1" && source "$2" &&
  bash_complete "greet --completions " && echo "<done>" && bash_complete "greet --sh"' _ \
  greet.bash "$here/../tests/shell/bash_complete.sh" | tr '\n' ' ')
expect "greet: bash completes the shells and the options" "$completed" "bash fish zsh <done> --shout "
capture greet --manual
expect "greet --manual: status 0, nothing on standard error" "$status|$err" "0|"
expect "greet --manual: the page's title line" "${out%%$'\n'*}" '.TH "GREET" 1 "2025-01-15" "greet 1.0.0" "User Commands"'
printf '%s\n' "$out" >greet.1
expect "greet --manual: mandoc finds nothing to warn of" "$(mandoc -Tlint -Wwarning greet.1 2>&1)" ""

# dry-copy's cases, through the harness's command line.
run "dry-copy-tests: a filter and the terse report" 0 \
  $'running 4 cases on up to 1 thread, reported as they finish\n....\n\nresult: ok; 4 passed, 0 failed, 0 ignored, 6 filtered out; finished in 0.00 s' "" \
  sh -c 'dry-copy-tests --test-threads 1 -q plans_copies/ | sed "s/finished in [0-9.]* s/finished in 0.00 s/"'
finish
