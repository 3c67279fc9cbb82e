#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only the missing ones.
# Silent when everything is already there, so that every make target can call it.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev valgrind zsh fish mandoc groff bsdextrautils libxml2-utils perl python3 python3-yaml
  tappy python3-more-itertools node-tap-parser "$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "installing missing packages: ${missing[*]}" >&2
sudo=""
((EUID == 0)) || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >&2
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
