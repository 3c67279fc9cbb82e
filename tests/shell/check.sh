# Sourced by the shell tests: expect NAME ACTUAL EXPECTED, and finish.
failures=0
expect() {
  if [[ "$2" == "$3" ]]; then
    printf 'ok   %s\n' "$1"
  else
    printf 'FAIL %s\n  got:      %q\n  expected: %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
expect_contains() {
  if [[ "$2" == *"$3"* ]]; then
    printf 'ok   %s\n' "$1"
  else
    printf 'FAIL %s\n  %q\n  does not contain %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
finish() {
  if ((failures > 0)); then
    echo "$failures checks failed"
    exit 1
  fi
  echo "all checks passed"
}
# capture COMMAND ARGS...: runs it and sets status, out and err.
capture() {
  local out_file err_file
  out_file=$(mktemp) err_file=$(mktemp)
  "$@" >"$out_file" 2>"$err_file"
  status=$?
  out=$(cat "$out_file") err=$(cat "$err_file")
  rm -f "$out_file" "$err_file"
}
