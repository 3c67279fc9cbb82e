#!/usr/bin/env python3
"""Writes the same test cases for each harness, so that they can be timed side by side.

usage: generate.py FRAMEWORK WORKLOAD COUNT OUT_DIR [FILES]
  FRAMEWORK  harness | gtest | doctest | catch2
  WORKLOAD   trivial (one integer check a case) | checks (five comparison checks a case)
             | compute (20 ms of CPU time a case)
Writes FILES source files (default 10) holding COUNT cases between them, plus
main.cpp where the framework needs one; existing files with the same content
are left alone, so that a rebuild compiles nothing.
"""
import pathlib
import sys

HEADERS = {
    "harness": '#include "vennastrel/harness/harness.hpp"\n',
    "gtest": "#include <gtest/gtest.h>\n",
    "doctest": "#include <doctest/doctest.h>\n",
    "catch2": "#include <catch2/catch.hpp>\n",
}


def case(framework, name, body):
    if framework == "harness":
        return f"HARNESS_TEST(bench, {name}) {{\n{body}}}\n"
    if framework == "gtest":
        return f"TEST(bench, {name}) {{\n{body}}}\n"
    return f'TEST_CASE("bench::{name}") {{\n{body}}}\n'


def check(framework, left, op, right):
    if framework == "harness":
        return f"  HARNESS_CHECK({left} {op} {right});\n"
    if framework == "gtest":
        macro = {"==": "EXPECT_EQ", ">": "EXPECT_GT"}[op]
        return f"  {macro}({left}, {right});\n"
    return f"  CHECK({left} {op} {right});\n"


# The workloads' shared helpers: a value the compiler cannot fold, and a
# fixed computation of about 20 ms on this kind of machine (the same work in
# every run, so that serial and parallel runs compare).
SUPPORT = """#include <cstdint>
namespace bench_support {
inline volatile int seed = 0;
inline volatile std::uint64_t sink = 0;
inline int value(int k) { return seed + k; }
inline int spin_20ms() {
  std::uint64_t x = static_cast<std::uint64_t>(seed) + 88172645463325252ull;
  for (int i = 0; i < 24000000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
  }
  // Kept, so that no compiler can prove the result of the check and drop the loop.
  sink = x;
  return static_cast<int>(x & 1) + 1;
}
}  // namespace bench_support
"""


def write_if_changed(path, text):
    if path.exists() and path.read_text() == text:
        return
    path.write_text(text)


def main():
    framework, workload, count, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    files = int(sys.argv[5]) if len(sys.argv) > 5 else 10
    out_dir = pathlib.Path(out)
    out_dir.mkdir(parents=True, exist_ok=True)
    write_if_changed(out_dir / "bench_support.hpp", "#pragma once\n" + SUPPORT)
    per_file = (count + files - 1) // files
    for f in range(files):
        text = HEADERS[framework] + '#include "bench_support.hpp"\n\n'
        for k in range(f * per_file, min(count, (f + 1) * per_file)):
            name = f"case_{k:05d}"
            if workload == "trivial":
                body = check(framework, f"bench_support::value({k})", "==", str(k))
            elif workload == "checks":
                body = "".join(
                    check(framework, f"bench_support::value({k + j})", op, str(k + j - (op == ">")))
                    for j, op in enumerate(["==", ">", "==", ">", "=="]))
            else:
                body = check(framework, "bench_support::spin_20ms()", ">", "0")
            text += case(framework, name, body)
        write_if_changed(out_dir / f"cases_{f:02d}.cpp", text)
    main_text = {
        "harness": '#include "vennastrel/harness/harness.hpp"\n',
        "gtest": "",  # gtest_main
        "doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
        "catch2": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    }[framework]
    write_if_changed(out_dir / "main.cpp", main_text)


if __name__ == "__main__":
    main()
