#!/usr/bin/env bash
# The instructions one Tab costs bash and fish in the completion scripts of a
# command of SUBCOMMANDS subcommands of OPTIONS options each (30 and 20 by
# default), on a line of 5 words and on one of 17, counted by callgrind over
# every process: (the count of 3 Tabs - the count of 1) / 2, so that starting
# the shell and loading the script fall out. Instructions are stable where
# time is not.
# Usage: tools/completion-bench.sh [BUILD_DIR] [SUBCOMMANDS] [OPTIONS]
set -euo pipefail
build=${1:-build/gcc}
subcommands=${2:-30}
options=${3:-20}
cmake --build "$build" --target completion_main >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for shell in bash fish; do
  "$build/bench/completion_main" "$shell" "$subcommands" "$options" >"$work/tool.$shell"
done
last=sub$((subcommands - 1))
lines=("tool $last --opt0 x --"
  "tool $last --opt0 x --opt1 --opt2 y --opt3 --opt4 z --opt5 --opt6 w --opt7 --opt8 v --")

instructions() {
  local count total=0
  while read -r count; do
    total=$((total + count))
  done < <(valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null "$@" \
    2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  echo "$total"
}
tabs_bash() {  # LINE TABS: the completion function called as bash calls it
  instructions bash --norc --noprofile -c 'source "$1" || exit 1
    read -ra COMP_WORDS <<<"$2"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
    for ((i = 0; i < $3; i++)); do
      _tool tool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    done' _ "$work/tool.bash" "$1" "$2"
}
tabs_fish() {  # LINE TABS
  XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work instructions fish --no-config -c \
    'set -g fish_complete_path; source $argv[1]; or exit 1
    for i in (seq $argv[3]); complete -C"$argv[2]" >/dev/null; end' "$work/tool.fish" "$1" "$2"
}

printf '%-6s %-6s %14s   (%s subcommands of %s options)\n' shell words "per Tab" \
  "$subcommands" "$options"
for shell in bash fish; do
  for line in "${lines[@]}"; do
    one=$("tabs_$shell" "$line" 1)
    three=$("tabs_$shell" "$line" 3)
    read -ra words <<<"$line"
    printf '%-6s %-6s %14s\n' "$shell" "${#words[@]}" $(((three - one) / 2))
  done
done
