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

lines=("dat2krv --pro" "dat2krv --profile " "dat2krv --profile m" "dat2krv --profile=b"
       "dat2krv -- --" "dat2krv mi" "dat2krv --profile full --pro" "dat2krv --boot-landblock x")

# bash: the completion function with the words bash would hand it.
bash_out() {
  bash -c 'source "$1"; source "$2"; bash_complete "$3"' _ "$assets/dat2krv.bash" \
    "$here/bash_complete.sh" "$1" | paste -sd' ' -
}
expect "bash: --pro" "$(bash_out "${lines[0]}")" "--profile"
expect "bash: --profile values" "$(bash_out "${lines[1]}")" "boot full micro pruned"
expect "bash: --profile m" "$(bash_out "${lines[2]}")" "micro"
expect "bash: --profile=b" "$(bash_out "${lines[3]}")" "boot"
expect "bash: only files after --" "$(bash_out "${lines[4]}")" "--data.dat"
expect "bash: positional files" "$(bash_out "${lines[5]}")" "mid.krv"
expect "bash: no second --profile" "$(bash_out "${lines[6]}")" ""
expect "bash: files for a value without possible values" "$(bash_out "${lines[7]}")" "x.dat"

# zsh: the real completion system, driven through a pseudo-terminal.
fpath_dir=$(mktemp -d)
cp "$assets/_dat2krv" "$fpath_dir/_dat2krv"
zsh_out() { zsh "$here/zsh_complete.zsh" "$fpath_dir" "$1"; }
zsh_items() { zsh_out "$1" | cut -f1 | paste -sd' ' -; }
expect "zsh: --pro" "$(zsh_items "${lines[0]}")" "--profile"
expect "zsh: --profile values" "$(zsh_items "${lines[1]}")" "boot full micro pruned"
expect_contains "zsh: value help as description" "$(zsh_out "${lines[1]}" | grep '^boot')" \
  "Phase 5.0 obj 8"
expect "zsh: --profile m" "$(zsh_items "${lines[2]}")" "micro"
expect "zsh: --profile=b" "$(zsh_items "${lines[3]}")" "boot"
expect "zsh: only files after --" "$(zsh_items "${lines[4]}")" "--data.dat"
expect "zsh: positional files" "$(zsh_items "${lines[5]}")" "mid.krv"
expect "zsh: no second --profile" "$(zsh_items "${lines[6]}")" ""
expect "zsh: files for a value without possible values" "$(zsh_items "${lines[7]}")" "x.dat"
rm -rf "$fpath_dir"

# fish: its own completion query.
fish_out() { fish -c 'source $argv[1]; complete -C"$argv[2]"' "$assets/dat2krv.fish" "$1"; }
fish_items() { fish_out "$1" | cut -f1 | sort | paste -sd' ' -; }
expect "fish: --pro" "$(fish_items "${lines[0]}")" "--profile"
expect "fish: --profile values" "$(fish_items "${lines[1]}")" "boot full micro pruned"
expect_contains "fish: value help as description" "$(fish_out "${lines[1]}" | grep '^boot')" \
  "Phase 5.0 obj 8"
expect "fish: --profile m" "$(fish_items "${lines[2]}")" "micro"
expect "fish: --profile=b" "$(fish_items "${lines[3]}")" "--profile=boot"
expect "fish: only files after --" "$(fish_items "${lines[4]}")" "--data.dat"
expect "fish: positional files" "$(fish_items "${lines[5]}")" "mid.krv"
expect "fish: no second --profile" "$(fish_items "${lines[6]}")" ""
expect "fish: files for a value without possible values" "$(fish_items "${lines[7]}")" "x.dat"
finish
