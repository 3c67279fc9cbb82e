#!/usr/bin/env bash
# guides_test.sh SOURCE_DIR BIN_DIR: the guides in docs/ show code and output
# that are real.
#
# A code block right after a line
#     <!-- quote: PATH [REGION] -->
# must equal the region of the file at PATH (relative to SOURCE_DIR): the
# lines between the two marker lines "// [REGION]" or "# [REGION]", without
# the marker lines of other regions. Without a region it is the whole file.
#
# A "console" block is run: each line "$ COMMAND" runs in bash with the
# programs of BIN_DIR first on the path, and the lines up to the next command
# must be what it prints on both streams. Times in a harness report ("finished
# in 0.02 s", "seconds":0.02, time="0.02", a case's "(0.000412 s)" or
# "duration_ms: 0.412", the times of the slowest cases) are compared as
# equal, since they vary, and so are the columns of a failed check ("at
# FILE:LINE:COLUMN"): g++ and clang++ record different ones for the same check.
set -u
source_dir=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
source "$source_dir/tests/shell/check.sh"
mkdir "$scratch/run"
marker='^[[:space:]]*(//|#) \[[a-z_]+\]$'

# region FILE [NAME]: the quoted lines, or nothing and status 1 without two markers.
region() {
  [[ -f $1 ]] || return 1
  (($# == 1)) && { cat "$1"; return; }
  awk -v open="^[[:space:]]*(//|#) \\\\[$2\\\\]$" -v any="$marker" '
    $0 ~ open { markers++; next }
    markers == 1 && $0 !~ any { print }
    END { exit markers == 2 ? 0 : 1 }' "$1"
}

normalized() {
  sed -E 's/finished in [0-9.]+ s/finished in 0.00 s/; s/"seconds":[0-9.e-]+/"seconds":0/g
    s/ time="[0-9.]+"/ time="0"/g; s/^(at [^ ]+:[0-9]+):[0-9]+$/\1:0/
    s/ \([0-9]+\.[0-9]+ s\)$/ (0 s)/; s/^(  |#   )[0-9]+\.[0-9]+ s  /\10 s  /
    s/^(  duration_ms: )[0-9.]+$/\10/' <<<"$1"
}

# check_console WHERE BLOCK: runs each command of the block.
check_console() {
  local where=$1 line command= have=0
  local -a expected=()
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      ((have)) && check_command "$where" "$command" "${expected[@]}"
      command=${line#'$ '} expected=() have=1
    else
      expected+=("$line")
    fi
  done <<<"$2"
  ((have)) && check_command "$where" "$command" "${expected[@]}"
}
# check_command WHERE COMMAND EXPECTED_LINE...
check_command() {
  local where=$1 command=$2 actual
  shift 2
  actual=$(cd "$scratch/run" && env -u NO_COLOR -u CLICOLOR_FORCE -u FORCE_COLOR -u COLUMNS \
    PATH="$bin:$PATH" bash -c "$command" 2>&1)
  expect "$where: \$ $command" "$(normalized "$actual")" "$(normalized "$(joined "$@")")"
}
# The lines, a line break after each; as $(...) keeps them, without the last ones.
joined() { (($# == 0)) || printf '%s\n' "$@"; }

for guide in "$source_dir"/docs/*.md; do
  name=${guide#"$source_dir/"}
  number=0 quote= fence= start=0 quotes=0 consoles=0 block=()
  while IFS= read -r line; do
    number=$((number + 1))
    if [[ -n $fence ]]; then
      if [[ $line == '```' ]]; then
        if [[ -n $quote ]]; then
          read -r path part <<<"$quote"
          part=${part#[} part=${part%]}
          if expected=$(region "$source_dir/$path" ${part:+"$part"}); then
            expect "$name:$start quotes $quote" "$(joined "${block[@]}")" "$expected"
          else
            expect "$name:$start quotes $quote" "no such file or region" "a file with the region"
          fi
          quotes=$((quotes + 1))
        elif [[ $fence == console ]]; then
          check_console "$name:$start" "$(joined "${block[@]}")"
          consoles=$((consoles + 1))
        fi
        fence= quote= block=()
      else
        block+=("$line")
      fi
      continue
    fi
    if [[ $line == '```'?* ]]; then
      fence=${line#'```'} start=$number block=()
    elif [[ -n $quote ]]; then
      expect "$name:$number: a code block right after the quote of $quote" "$line" '```...'
      quote=
    fi
    if [[ $line =~ ^'<!-- quote: '(.+)' -->'$ ]]; then
      quote=${BASH_REMATCH[1]}
    fi
  done <"$guide"
  expect "$name: its blocks all end" "$fence" ""
  # A library's guide (one with a reference) shows its code at work; any
  # other page, such as the map of the code, quotes at least some code.
  if grep -qx '## Reference' "$guide"; then
    expect "$name: quotes code and runs commands" "$((quotes > 0 && consoles > 0))" 1
  else
    expect "$name: quotes code" "$((quotes > 0 || consoles > 0))" 1
  fi
done
finish
