#!/usr/bin/env bash
# consumer_test.sh BUILD_DIR SOURCE_DIR CXX: a project of someone else's on the
# libraries, with its own `cli`, `harness` and `diagnostic` targets and
# namespaces: against BUILD_DIR installed into a fresh prefix (static
# libraries), against the source tree built and installed here with shared
# libraries, each through find_package and through pkg-config, and with the
# source tree included by add_subdirectory, where it must bring the libraries
# alone; that one with the harness's short macro spellings turned off.
set -u
source "$(dirname "$0")/check.sh"
build=$1 source=$2 compiler=$3
work=$scratch

# step COMMAND ARGS...: runs a step the checks need; when it fails, the test
# stops with its output.
step() {
  if ! "$@" >"$work/step.log" 2>&1; then
    printf 'FAIL %s\n' "$*"
    cat "$work/step.log"
    exit 1
  fi
}

# The headers of the libraries' file sets, as the installed tree must hold them.
public_headers() {
  local dir
  for dir in "$source"/libs/*/include "$source/apps/vennastrel-tools/src" \
    "$source/apps/vennastrel-tools/src/bin"; do
    (cd "$dir" && find vennastrel -name '*.hpp')
  done | sort
}

# check_tree PREFIX KIND: what an installed tree holds, and its self-tests.
check_tree() {
  local prefix=$1 kind=$2 file place
  for file in libexec/vennastrel/dat2krv share/vennastrel/dat2krv/dat2krv.bash \
    share/vennastrel/dat2krv/_dat2krv share/vennastrel/dat2krv/dat2krv.fish \
    share/vennastrel/dat2krv/dat2krv.1 lib/cmake/vennastrel/vennastrelConfig.cmake; do
    expect "$kind: installed $file" "$([[ -e "$prefix/$file" ]] && echo yes)" yes
  done
  expect "$kind: every public header installed, nothing else" \
    "$(cd "$prefix/include" && find . -type f | sed 's|^\./||' | sort)" "$(public_headers)"
  # Each library's headers in a folder of its own: none takes a generic name
  # beside the libraries' folders.
  expect "$kind: no header in the package's top folder" \
    "$(find "$prefix/include/vennastrel" -maxdepth 1 -type f)" ""
  # The tree installs no command named dat2krv, so nothing may describe one
  # where shells and man look.
  for place in bin share/man share/bash-completion share/zsh share/fish; do
    expect "$kind: nothing in $place" "$(ls -A "$prefix/$place" 2>/dev/null)" ""
  done
  capture env -u LD_LIBRARY_PATH "$prefix/libexec/vennastrel/dat2krv" -q
  expect "$kind: the installed self-tests pass" "$status" 0
}

# check_cases PROGRAM KIND [LIBRARY_DIR]: the consumer's case passes, and
# records its file relative to the consumer's own source root.
check_cases() {
  local program=$1 kind=$2 run=(env)
  [[ -n ${3:-} ]] && run+=("LD_LIBRARY_PATH=$3")
  capture "${run[@]}" "$program"
  expect "$kind: the consumer's case passes" "$status" 0
  capture "${run[@]}" "$program" --list --format json
  expect_contains "$kind: the case's file is relative to the consumer's root" "$out" \
    '"name":"consumer::parses_a_greeting","file":"main.cpp",'
}

# check_pkg_config PREFIX KIND: the consumer's program built without CMake,
# by pkg-config alone, from the consumer's own folder, and run. The libraries
# follow the sources, as the linker needs of static libraries, and of shared
# ones where it links only those needed by what comes before them.
check_pkg_config() {
  local prefix=$1 kind=$2 program=$work/pkg-config-$2 flags
  step env PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs \
    vennastrel-harness vennastrel-tools
  flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs \
    vennastrel-harness vennastrel-tools)
  # Word splitting is meant: a list of flags.
  # shellcheck disable=SC2086
  step env -C "$source/tests/consumer" "$compiler" main.cpp own/cli.cpp own/harness.cpp \
    own/diagnostic.cpp $flags -o "$program"
  check_cases "$program" "$kind, pkg-config" "$prefix/lib"
}

# check_consumer PREFIX KIND: builds the consumer project against the tree and runs it.
check_consumer() {
  local prefix=$1 kind=$2 dir=$work/consumer-$2
  step cmake -S "$source/tests/consumer" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DPRINT_OPTIONS_SOURCE="$source/apps/vennastrel-tools/examples/print_options.cpp"
  step cmake --build "$dir"
  check_cases "$dir/consumer" "$kind"
  capture "$dir/consumer_own_root" --list --format json
  expect_contains "$kind: HARNESS_SOURCE_ROOT names another root" "$out" \
    '"name":"consumer::parses_a_greeting","file":"consumer/main.cpp",'
  capture ctest --test-dir "$dir" -N
  expect_contains "$kind: harness_discover_tests made the case a CTest test" "$out" \
    "Test #1: consumer: consumer::parses_a_greeting"
  expect "$kind: one test a case" "$(grep -c 'Test *#' <<<"$out")" 1
  capture ctest --test-dir "$dir" --output-on-failure
  expect "$kind: CTest runs the case" "$status" 0
  capture "$dir/page"
  expect_contains "$kind: the generators' target writes a page" "$status|$out" \
    '0|.TH "DAT2KRV" 1 "2026-01-02" '
  capture "$dir/print_options" in.dat out.krv
  expect "$kind: the engine entry built outside converts a line" "$status|$out" \
    '0|Dat2KrvOptions { inputs: [DatInputSpec { path: "in.dat", namespace: None }], output: "out.krv", boot_landblock: 43444, profile: Full }'
  # ICU is loaded when a text needs it, never linked into a user's program.
  expect "$kind: no ICU library linked" "$(readelf -d "$dir/consumer" "$dir/print_options" |
    grep -c 'NEEDED.*libicu')" 0
  # The guides' examples, built the way their readers build them.
  step cmake -S "$source/examples" -B "$dir-examples" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_PREFIX_PATH="$prefix"
  step cmake --build "$dir-examples"
  capture ctest --test-dir "$dir-examples" --output-on-failure
  expect "$kind: the guides' examples build and their cases pass" "$status" 0
  capture "$dir-examples/dry-copy" a.txt b.txt backup
  expect "$kind: the guides' dry-copy plans its copies" "$status|$out" \
    $'0|a.txt -> backup/a.txt\nb.txt -> backup/b.txt'
}

# Static libraries: the build under test.
static=$work/static
step cmake --install "$build" --prefix "$static"
check_tree "$static" static
expect "static: no shared library installed" "$(cd "$static/lib" && ls -- *.so* 2>/dev/null)" ""
check_consumer "$static" static
check_pkg_config "$static" static

# The package requires the ICU it loads, by the version it was built with:
# where no library can be found, it is not found, and says why.
icu=$(sed -n 's/^set(vennastrel_ICU_COMMON_LIBRARY "\(.*\)")$/\1/p' \
  "$static/lib/cmake/vennastrel/vennastrelConfig.cmake")
headers=$(sed -n 's/^ICU_INCLUDE_DIR:PATH=//p' "$build/CMakeCache.txt")
expect "the package names the ICU it loads, of its build's version" "$icu" \
  "libicuuc.so.$(sed -n 's/^#define U_ICU_VERSION_MAJOR_NUM \([0-9]*\).*/\1/p' \
    "$headers/unicode/uvernum.h")"
mkdir -p "$work/no-libraries"
capture cmake -S "$source/tests/consumer" -B "$work/consumer-without-icu" -G Ninja \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$static" \
  -DCMAKE_FIND_ROOT_PATH="$work/no-libraries" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
  -DPRINT_OPTIONS_SOURCE="$source/apps/vennastrel-tools/examples/print_options.cpp"
expect "without that ICU the package is not found" "$status" 1
expect_contains "without that ICU the package says which library it needs" "$(tr -s ' \n' ' ' <<<"$err")" \
  "loads ICU's common library $icu at run time"

# Shared libraries: the libraries and the programs installed with them, built
# without optimisation (what counts is how they are linked and found).
shared=$work/shared
step cmake -S "$source" -B "$work/build-shared" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE= -DBUILD_SHARED_LIBS=ON -DVENNASTREL_WARNINGS_AS_ERRORS=ON \
  -DVENNASTREL_TESTS=OFF -DVENNASTREL_BENCH=OFF -DVENNASTREL_MEMCHECK=OFF \
  -DVENNASTREL_INTEGRATION=OFF
step cmake --build "$work/build-shared"
step cmake --install "$work/build-shared" --prefix "$shared"
check_tree "$shared" shared
expect "shared: libraries named by the project, versioned with it" \
  "$(readelf -d "$shared/lib/libvennastrel_cli.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" \
  libvennastrel_cli.so.0.1
expect "shared: the self-test executable finds them from libexec" \
  "$(readelf -d "$shared/libexec/vennastrel/dat2krv" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')" \
  '$ORIGIN/../../lib'
expect "shared: no library links ICU" "$(readelf -d "$shared"/lib/*.so | grep -c 'NEEDED.*libicu')" 0
expect "shared: each library finds the others beside it" \
  "$(readelf -d "$shared/lib/libvennastrel_cli_generate.so" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')" \
  '$ORIGIN'
check_consumer "$shared" shared
check_pkg_config "$shared" shared
expect "shared: the consumer runs on the installed libraries" \
  "$(ldd "$work/consumer-shared/consumer" | grep -c "$shared/lib/libvennastrel_harness.so.0.1")" 1

# Included: neither GoogleTest nor Google Benchmark needed, no program of the
# project's defined, the libraries under the names the package gives them.
included=$work/included
capture cmake -S "$source/tests/consumer" -B "$included" -G Ninja \
  -DCMAKE_CXX_COMPILER="$compiler" -DVENNASTREL_SOURCE_DIR="$source" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCONSUMER_NO_SHORT_MACROS=ON
expect "included: configures" "$status" 0
# (The consumer's list of cases is written by its link step too.)
expect "included: only the consumer's programs" \
  "$(ninja -C "$included" -t targets all | sed -n 's/^\([^:]*\): CXX_EXECUTABLE_LINKER.*/\1/p' |
    grep -v '_cases\.cmake$' | sort | tr '\n' ' ')" "consumer consumer_own_root page "
expect "included: every library" \
  "$(ninja -C "$included" -t targets all | sed -n 's|^vennastrel/.*/\(lib[^/:]*\.a\): CXX_STATIC_LIBRARY_LINKER.*|\1|p' |
    sort | tr '\n' ' ')" \
  "libvennastrel_cli.a libvennastrel_cli_generate.a libvennastrel_dat2krv_front.a libvennastrel_diagnostic.a libvennastrel_harness.a libvennastrel_harness_main.a libvennastrel_tools.a "
# Only the consumer's own: its case list, which its build has not written yet.
expect "included: no test of the tree's, harness_discover_tests defined" \
  "$(ctest --test-dir "$included" -N | sed -n 's/^ *Test *#[0-9]*: //p')" consumer_NOT_BUILT
# Built and run beside the consumer's own cli, harness and diagnostic, with
# the harness's short macro spellings left to the consumer's own framework.
step cmake --build "$included"
check_cases "$included/consumer" "included, without the short spellings"
capture ctest --test-dir "$included" --output-on-failure
expect "included: CTest runs the case" "$status" 0
finish
