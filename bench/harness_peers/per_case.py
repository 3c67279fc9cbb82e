#!/usr/bin/env python3
"""The cost of one more case: each command run with SMALL and with LARGE cases,
the difference divided by LARGE - SMALL, so that start-up and the end of the
run cancel out. Wall time: medians of ROUNDS interleaved runs; instructions:
callgrind's count of every process and thread of one run (valgrind follows a
fork by itself). Standard output goes to /dev/null.

usage: per_case.py ROUNDS SMALL LARGE LABEL=COMMAND...
  COMMAND is split at blanks; {n} in it stands for SMALL or LARGE.
"""
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time


def wall(argv):
    start = time.perf_counter()
    status = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    return status, time.perf_counter() - start


def instructions(argv):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out + "/cg.%p"] +
                       argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        total = 0
        for path in glob.glob(out + "/cg.*"):
            with open(path) as f:
                for line in f:
                    if line.startswith("summary:") or line.startswith("totals:"):
                        total += int(line.split()[1])
                        break
        return total


def main():
    rounds, small, large = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    entries = []
    for spec in sys.argv[4:]:
        label, command = spec.split("=", 1)
        entries.append((label, [[w.replace("{n}", str(n)) for w in command.split()]
                                for n in (small, large)]))
    times = {label: ([], []) for label, _ in entries}
    failed = set()
    for _ in range(rounds):
        for label, argvs in entries:
            for k, argv in enumerate(argvs):
                status, seconds = wall(argv)
                if status != 0:
                    failed.add(label)
                times[label][k].append(seconds)
    width = max(len(label) for label, _ in entries)
    print(f"{'program':<{width}}  {'µs a case':>10}  {'instructions a case':>20}")
    for label, argvs in entries:
        extra = large - small
        us = (statistics.median(times[label][1]) - statistics.median(times[label][0])) / extra * 1e6
        ir = (instructions(argvs[1]) - instructions(argvs[0])) / extra
        mark = "  (a run failed)" if label in failed else ""
        print(f"{label:<{width}}  {us:10.2f}  {ir:20.0f}{mark}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
