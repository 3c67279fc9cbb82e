#!/usr/bin/env bash
# examples_test.sh BIN_DIR: the example programs of the guides, run as a
# user runs them: what each prints on standard output and standard error,
# and its exit status, for normal use, help, version and wrong lines.
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
source "$here/../tests/shell/check.sh"
PATH=$bin:$PATH
unset NO_COLOR CLICOLOR_FORCE FORCE_COLOR COLUMNS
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
usage_error "thumbnail: a negative number after a space is the awaited value" \
  $'error: invalid value "-1" for \'--width <PIXELS>\': too small; the minimum is 16 pixels\n\n'"$more" \
  thumbnail -w -1 cat.jpg
usage_error "thumbnail: any other dash-led element after a space is read as an option" \
  $'error: unexpected argument "-x" found\n\n  tip: to pass \'-x\' as a value, use \'-- -x\'\n  tip: to pass \'-x\' as the value of \'-w\', use \'-w=-x\'\n\nUsage: thumbnail [OPTIONS] <IMAGE>\n\n'"$more" \
  thumbnail -w -x cat.jpg
usage_error "thumbnail: a value outside the enumeration, with the close one" \
  $'error: invalid value "jpg" for \'--format <FORMAT>\'\n  [possible values: png, jpeg, webp]\n\n  tip: a similar value exists: \'jpeg\'\n\n'"$more" \
  thumbnail -f jpg cat.jpg
usage_error "thumbnail: no image" \
  $'error: the following required argument was not provided: <IMAGE>\n\nUsage: thumbnail --width <PIXELS> <IMAGE>\n\n'"$more" \
  thumbnail -w 64
capture thumbnail -h
expect "thumbnail -h: the possible values in the summary, wrapped to 80 columns" \
  "$status|$err|$(grep -A1 -- --format <<<"$out")" \
  "0||  -f, --format <FORMAT>    The thumbnail's file format [default: png] [possible
                           values: png, jpeg, webp]"
capture thumbnail --help
expect_contains "thumbnail --help: each value with its help" "$out" "          - webp: lossy, the smallest files"
capture env COLUMNS=50 thumbnail --help
expect_contains "thumbnail --help: wrapped to \$COLUMNS" "$out" "          The thumbnail's width; the height keeps
          the image's proportions"
capture env COLUMNS=none thumbnail -h
expect_contains "thumbnail -h: \$COLUMNS not a number, 80 columns" "$out" \
  "  -w, --width <PIXELS>     The thumbnail's width; the height keeps the image's
                           proportions [default: 256]"

# thumbnail: response files.
printf '%s\n' -f webp -w 64 >settings
printf 'a/cat.jpg\r\n--sharpen\r\noff' >crlf
printf '%s\n' @settings @crlf >both
run "thumbnail: arguments from a file, in place" 0 \
  $'image:     cat.jpg\nthumbnail: cat.64.webp\nwidth:     64 pixels\nquality:   50%\ngamma:     1\nsharpen:   yes' "" \
  thumbnail @settings -q 50 cat.jpg
run "thumbnail: files that name files, with CR LF line endings" 0 \
  $'image:     a/cat.jpg\nthumbnail: a/cat.64.webp\nwidth:     64 pixels\nquality:   85%\ngamma:     1\nsharpen:   no' "" \
  thumbnail @both
run "thumbnail: after -- an @ element is the image" 0 \
  $'image:     @settings\nthumbnail: @settings.256.png\nwidth:     256 pixels\ngamma:     1\nsharpen:   yes' "" \
  thumbnail -- @settings
usage_error "thumbnail: a missing response file" \
  $'error: could not read response file "nothing": No such file or directory\n\nUsage: thumbnail [OPTIONS] <IMAGE>\n\n'"$more" \
  thumbnail @nothing
printf '@settings\n@./loop\n' >loop
usage_error "thumbnail: a response file that includes itself by another name" \
  $'error: response file "./loop" named in "loop" includes itself\n\nUsage: thumbnail [OPTIONS] <IMAGE>\n\n'"$more" \
  thumbnail @loop
for level in 1 2 3 4 5 6 7 8; do printf '@level%s\n' $((level + 1)) >level$level; done
printf 'cat.jpg\n' >level9
usage_error "thumbnail: response files nested nine deep" \
  $'error: response file "level9" named in "level8" is nested too deeply; response files nest at most 8 deep\n\nUsage: thumbnail [OPTIONS] <IMAGE>\n\n'"$more" \
  thumbnail @level1
run "thumbnail: response files nested eight deep" 0 \
  $'image:     cat.jpg\nthumbnail: cat.256.png\nwidth:     256 pixels\ngamma:     1\nsharpen:   yes' "" \
  thumbnail @level2

# vcs: subcommands, with a global flag.
run "vcs: remote add" 0 $'added remote origin at https://h/r\nfetched origin' "" \
  vcs remote add -f origin https://h/r
run "vcs: the global flag after the subcommand, read at the top" 0 \
  $'subcommand: remote remove\nremoved remote o' "" vcs remote remove o --verbose
run "vcs: a cluster within a subcommand" 0 "committed all changes: fix" "" vcs commit -am fix
run "vcs: no subcommand" 0 "nothing changed" "" vcs
usage_error "vcs: an unknown subcommand, with the close one" \
  $'error: unrecognized subcommand "comit"\n\n  tip: a similar subcommand exists: \'commit\'\n\nUsage: vcs [OPTIONS] [COMMAND]\n\n'"$more" \
  vcs comit -m x
usage_error "vcs remote: a subcommand is required" \
  $'error: \'vcs remote\' requires a subcommand but one was not provided\n  [subcommands: add, remove, help]\n\nUsage: vcs remote [OPTIONS] <COMMAND>\n\n'"$more" \
  vcs remote
usage_error "vcs commit: its own required option, in its usage line" \
  $'error: the following required argument was not provided: --message <MSG>\n\nUsage: vcs commit --all --message <MSG>\n\n'"$more" \
  vcs commit -a
capture vcs help remote add
help_of_add=$out
capture vcs remote add --help
expect "vcs: help remote add is remote add --help" "$status|$err|$out" "0||$help_of_add"
expect_contains "vcs remote add --help: the path in the usage line" "$out" \
  "Usage: vcs remote add [OPTIONS] <NAME> <URL>"
run "vcs remote -V: the parent's version" 0 "vcs remote 0.3.0" "" vcs remote -V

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
usage_error "greet: the manual page stands alone" \
  $'error: the argument \'--shout\' cannot be used with \'--manual\'\n\nUsage: greet --shout --manual [NAME]\n\n'"$more" \
  greet --manual --shout

# export-table: a group, a count, a negation and environment variables.
run "export-table: one format, the defaults" 0 \
  $'table:  people\nformat: json\nrows:   100 a file, from the default\ncolor:  no, from the default' "" \
  export-table --json people
run "export-table: -vv counts, --no-color has the last word" 0 \
  $'table:  people\nformat: yaml\nrows:   100 a file, from the default\ncolor:  no, from the command line\ndetail: 2' "" \
  export-table --yaml -vv --color --no-color people
run "export-table: the environment stands in for the command line" 0 \
  $'table:  people\nformat: json\nrows:   5 a file, from the environment\ncolor:  yes, from the environment' "" \
  env EXPORT_TABLE_ROWS=5 EXPORT_TABLE_COLOR=yes export-table --json people
run "export-table: the command line comes before the environment" 0 \
  $'table:  people\nformat: json\nrows:   7 a file, from the command line\ncolor:  no, from the command line' "" \
  env EXPORT_TABLE_ROWS=5 EXPORT_TABLE_COLOR=yes export-table --json --rows 7 --no-color people
run "export-table: an empty variable is unset" 0 \
  $'table:  people\nformat: json\nrows:   100 a file, from the default\ncolor:  no, from the default' "" \
  env EXPORT_TABLE_ROWS= EXPORT_TABLE_COLOR= export-table --json people
usage_error "export-table: no format" \
  $'error: one of the following arguments is required, and none was provided:\n  --json\n  --yaml\n\nUsage: export-table <--json|--yaml> <TABLE>\n\n'"$more" \
  export-table people
usage_error "export-table: two formats" \
  $'error: the argument \'--yaml\' cannot be used with \'--json\'\n\nUsage: export-table --json --yaml <TABLE>\n\n'"$more" \
  export-table --json --yaml people
usage_error "export-table: a variable's value its parser rejects" \
  $'error: invalid value "x" for \'--rows <N>\' from the environment variable \'EXPORT_TABLE_ROWS\': expected a whole number\n\n'"$more" \
  env EXPORT_TABLE_ROWS=x export-table --json people
capture env EXPORT_TABLE_ROWS=$'\e[2J5' export-table --help
expect "export-table --help: the variables, a value escaped" "$status|$err|$(grep -- --rows <<<"$out")" \
  '0||      --rows <N>           Rows per file [env: EXPORT_TABLE_ROWS=\u{1b}[2J5] [default: 100]'

# dry-copy's cases, through the harness's command line.
run "dry-copy-tests: a filter and the terse report" 0 \
  $'running 4 cases on up to 1 thread, reported as they finish\n....\n\nresult: ok; 4 passed, 0 failed, 0 ignored, 6 filtered out; finished in 0.00 s' "" \
  sh -c 'dry-copy-tests --test-threads 1 -q plans_copies/ | sed "s/finished in [0-9.]* s/finished in 0.00 s/"'
finish
