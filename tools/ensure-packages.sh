#!/usr/bin/env bash
# ensure-packages.sh [--list] [--build] [--clang] [--test] [PACKAGE...]:
# installs the Debian packages that the named purposes need, and the packages
# named, and only the missing ones; no purpose named means --build. Silent
# when everything is already there, so that every make target can call it.
#   --build  configure and build the gcc presets, and run what they build
#   --clang  the same for the clang++ presets (clang, asan, tsan), and the fuzz targets
#   --test   every suite of `make test`: both compilers, and the shells and
#            tools the tests drive
#   --list   print the packages, one a line, and install nothing
set -euo pipefail

# What configuring the project needs (GoogleTest, Google Benchmark, Python for
# the generated benchmark cases, valgrind for memcheck) and what builds it.
build=(cmake ninja-build g++ libicu-dev libgtest-dev libgmock-dev libbenchmark-dev valgrind python3)
clang=(clang libclang-rt-14-dev)
# The completions are tried in the real shells, the manual page is linted and
# rendered, the harness's reports are read back by other parsers, a consumer
# is built by its pkg-config files.
test_tools=(zsh fish mandoc groff bsdextrautils libxml2-utils perl python3-yaml tappy
  python3-more-itertools node-tap-parser pkgconf)

packages=()
purposes=0
list=0
for word in "$@"; do
  case "$word" in
    --list) list=1 ;;
    --build) packages+=("${build[@]}") purposes=1 ;;
    --clang) packages+=("${build[@]}" "${clang[@]}") purposes=1 ;;
    --test) packages+=("${build[@]}" "${clang[@]}" "${test_tools[@]}") purposes=1 ;;
    -*)
      echo "ensure-packages.sh: unknown option '$word' (--list, --build, --clang or --test)" >&2
      exit 2
      ;;
    *) packages+=("$word") ;;
  esac
done
((purposes)) || packages+=("${build[@]}")
# Each once, in the order first named.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
if ((list)); then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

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
