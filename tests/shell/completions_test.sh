#!/usr/bin/env bash
# completions_test.sh ASSETS_DIR: asks bash, zsh and fish for dat2krv's
# completions through the generated scripts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
assets=$(cd "$1" && pwd)
source "$here/check.sh"

mkdir "$scratch/play" "$scratch/fpath" "$scratch/home"
cp "$assets/_dat2krv" "$scratch/fpath/_dat2krv"
cd "$scratch/play"
# File names that a shell must neither split nor glob.
touch x.dat mid.krv ./--data.dat 'my file.dat' '[ab].dat' a.dat b.dat

# Each shell's own way of asking for every LINE, with no start-up file of the
# user's and no completion but the generated one: for each LINE one match a
# line, a tab and its description where the shell has one, then "<done>". A
# shell that hangs fails.
bash_out() {
  timeout 120 bash -c 'source "$1" && source "$2" && shift 2 &&
    for line; do bash_complete "$line"; echo "<done>"; done' _ "$assets/dat2krv.bash" \
    "$here/bash_complete.sh" "$@"
}
zsh_out() { timeout 120 zsh -f "$here/zsh_complete.zsh" "$scratch/fpath" "$@"; }
fish_out() {
  XDG_CONFIG_HOME=$scratch/home XDG_DATA_HOME=$scratch/home timeout 120 fish --no-config \
    -c 'set -g fish_complete_path; source $argv[1]; or exit 1
      for line in $argv[2..-1]; complete -C"$line"; echo "<done>"; end' "$assets/dat2krv.fish" "$@"
}
# offered SHELL LINE...: sets `offered` to what SHELL offers for each LINE, the
# matches joined by commas, and `descriptions` to the whole output.
offered() {
  local shell=$1 entry joined= status
  shift
  offered=()
  descriptions=$("${shell}_out" "$@")
  status=$?
  ((status == 0)) || echo "FAIL $shell ended with status $status"
  while IFS= read -r entry; do
    if [[ $entry == "<done>" ]]; then
      offered+=("$joined")
      joined=
    else
      joined+=${joined:+,}${entry%%$'\t'*}
    fi
  done < <(printf '%s\n' "$descriptions")
  ((${#offered[@]} == $#)) || { echo "FAIL $shell answered ${#offered[@]} of $# lines"; exit 1; }
}

# line | what every shell offers, joined by commas (fish repeats the option
# before a value after "=")
cases=(
  "dat2krv --pro|--profile"
  "dat2krv --profile |boot,full,micro,pruned"
  "dat2krv --profile m|micro"
  "dat2krv --profile=b|boot"
  "dat2krv -- --|--data.dat"
  "dat2krv mi|mid.krv"
  "dat2krv --profile full --pro|"
  # A value without possible values: nothing, not file names.
  "dat2krv --boot-landblock x|"
  "dat2krv --boot-landblock |"
  "dat2krv --boot-landblock=|"
  # Nothing after a flag that ends the parse, unless it is an operand after "--".
  "dat2krv -h |"
  "dat2krv --help --pro|"
  "dat2krv -V x|"
  "dat2krv --version -|"
  "dat2krv -- -h x|x.dat"
  # File names whole and literal.
  "dat2krv my|my file.dat"
  "dat2krv my\\ f|my file.dat"
  "dat2krv 'my f|my file.dat"
  "dat2krv \\[a|[ab].dat"
)
lines=()
for case in "${cases[@]}"; do lines+=("${case%%|*}"); done
lines+=("dat2krv --profile ")  # for the descriptions
for shell in bash zsh fish; do
  offered "$shell" "${lines[@]}"
  for i in "${!cases[@]}"; do
    line=${lines[i]} expected=${cases[i]#*|}
    [[ $shell == fish && $line == *=b ]] && expected=--profile=boot
    # Sorted as the table is.
    got=$(tr , '\n' <<<"${offered[i]}" | LC_ALL=C sort | paste -sd, -)
    expect "$shell: '$line'" "$got" "$expected"
  done
  [[ $shell == bash ]] && continue
  expect_contains "$shell: a value's help is its description" \
    "$(grep '^boot' <<<"$descriptions")" "Phase 5.0 obj 8"
done
expect "nothing created in the folder" "$(ls -A | LC_ALL=C sort | paste -sd, -)" \
  "--data.dat,[ab].dat,a.dat,b.dat,mid.krv,my file.dat,x.dat"
finish
