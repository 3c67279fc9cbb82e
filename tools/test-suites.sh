#!/usr/bin/env bash
# test-suites.sh PRESET...: configures, builds and runs the CTest suite of each
# preset in turn; a preset without a test preset of its name (a build type
# of its own, such as gcc-release) is built only. A failing build or suite
# does not stop the others; at the end every one that failed is named and the
# status is 1.
set -uo pipefail
cd "$(dirname "$0")/.."

tested=$(ctest --list-presets 2>/dev/null)
failed=()
for preset in "$@"; do
  configure=(cmake --preset "$preset")
  # The fuzz targets live in the sanitizer build only; `make fuzz` may have
  # raised their run length, and the test run puts it back.
  [[ "$preset" == asan ]] && configure+=(-DVENNASTREL_FUZZ_SECONDS=20)
  if ! "${configure[@]}" >/dev/null || ! cmake --build --preset "$preset"; then
    echo "error: the $preset build failed" >&2
    failed+=("$preset (build)")
    continue
  fi
  if ! grep -qE "^  \"$preset\"( |$)" <<<"$tested"; then
    echo "the $preset build has no suite of its own: built only" >&2
    continue
  fi
  ctest --preset "$preset" || failed+=("$preset")
done

if ((${#failed[@]} > 0)); then
  list=$(printf ', %s' "${failed[@]}")
  echo "error: ${#failed[@]} of $# suites failed: ${list:2}" >&2
  exit 1
fi
