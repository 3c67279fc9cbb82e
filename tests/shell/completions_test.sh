#!/usr/bin/env bash
# completions_test.sh ASSETS_DIR: asks bash, zsh and fish for dat2krv's
# completions through the generated scripts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
assets=$(cd "$1" && pwd)
source "$here/check.sh"

play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
cd "$play"
touch x.dat mid.krv ./--data.dat

# Each shell's own way of asking; each prints one match a line, a tab and
# its description where the shell has one.
bash_out() {
  bash -c 'source "$1"; source "$2"; bash_complete "$3"' _ "$assets/dat2krv.bash" \
    "$here/bash_complete.sh" "$1"
}
fpath_dir=$(mktemp -d)
cp "$assets/_dat2krv" "$fpath_dir/_dat2krv"
zsh_out() { zsh "$here/zsh_complete.zsh" "$fpath_dir" "$1"; }
fish_out() { fish -c 'source $argv[1]; complete -C"$argv[2]"' "$assets/dat2krv.fish" "$1"; }

# line | what every shell offers (fish repeats the option before a value after "=")
cases=(
  "dat2krv --pro|--profile"
  "dat2krv --profile |boot full micro pruned"
  "dat2krv --profile m|micro"
  "dat2krv --profile=b|boot"
  "dat2krv -- --|--data.dat"
  "dat2krv mi|mid.krv"
  "dat2krv --profile full --pro|"
  "dat2krv --boot-landblock x|x.dat"
)
for shell in bash zsh fish; do
  for case in "${cases[@]}"; do
    line=${case%%|*} expected=${case#*|}
    [[ $shell == fish && $line == *=b ]] && expected=--profile=boot
    offered=$("${shell}_out" "$line" | cut -f1 | sort | paste -sd' ' -)
    expect "$shell: '$line'" "$offered" "$expected"
  done
done
for shell in zsh fish; do
  expect_contains "$shell: a value's help is its description" \
    "$("${shell}_out" "dat2krv --profile " | grep '^boot')" "Phase 5.0 obj 8"
done
rm -rf "$fpath_dir"
finish
