#!/usr/bin/env python3
"""Times whole processes side by side: each command ROUNDS times, interleaved,
so that all see the same machine; prints the median wall and CPU (user +
system) time of each. Standard output goes to /dev/null.

usage: measure.py ROUNDS LABEL=COMMAND... (COMMAND split at blanks)
"""
import os
import resource
import statistics
import subprocess
import sys
import time


def run_once(argv):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    status = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return status, wall, cpu


def main():
    rounds = int(sys.argv[1])
    entries = []
    for spec in sys.argv[2:]:
        label, command = spec.split("=", 1)
        entries.append((label, command.split()))
    walls = {label: [] for label, _ in entries}
    cpus = {label: [] for label, _ in entries}
    failed = set()
    for _ in range(rounds):
        for label, argv in entries:
            status, wall, cpu = run_once(argv)
            if status != 0:
                failed.add(label)
            walls[label].append(wall)
            cpus[label].append(cpu)
    width = max(len(label) for label, _ in entries)
    print(f"{'program':<{width}}  {'wall s':>8}  {'cpu s':>8}")
    for label, _ in entries:
        mark = "  (a run failed)" if label in failed else ""
        print(f"{label:<{width}}  {statistics.median(walls[label]):8.3f}  "
              f"{statistics.median(cpus[label]):8.3f}{mark}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
