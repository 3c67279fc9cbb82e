# Sourced by the drivers that type into an interactive shell on a
# pseudo-terminal, after they set `driver` to their name. $work is a folder
# of the driver's, removed with the terminal however the driver ends;
# `pty_start COMMAND` starts the shell on the terminal, `pty_type TEXT` types
# TEXT, and `await TEXT WHAT` reads the terminal until TEXT has appeared, or
# fails, after a deadline, with what it showed so far.
zmodload zsh/zpty zsh/zselect zsh/datetime || exit 1
readonly deadline_seconds=60

work=$(mktemp -d) || exit 1
cleanup() {
  zpty -d typed 2>/dev/null
  rm -rf -- $work
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

pty_start() {
  zpty typed "$1" || exit 1
  terminal=$REPLY
  seen=
}

pty_type() {
  zpty -w -n typed "$1"
}

# What came up to TEXT is used up.
await() {
  local chunk left
  local -i centiseconds
  local -F deadline=$(( EPOCHREALTIME + deadline_seconds ))
  while [[ $seen != *"$1"* ]]; do
    left=$(( deadline - EPOCHREALTIME ))
    centiseconds=$(( left * 100 + 1 ))
    if (( left <= 0 )) || ! zselect -t $centiseconds -r $terminal; then
      print -u2 -r -- "$driver: no $2 within $deadline_seconds s; the terminal showed: ${(q+)seen}"
      exit 1
    fi
    if zpty -rt typed chunk; then
      seen+=$chunk
    elif ! zpty -t typed; then
      print -u2 -r -- "$driver: the shell ended before its $2; the terminal showed: ${(q+)seen}"
      exit 1
    fi
  done
  seen=${seen#*"$1"}
}
