// The process that supervises a run: the harness forks once, the child runs
// the cases and writes the reports as they happen, and the parent waits for
// it, so that a case that ends the child (exit, _exit, a crash) still fails
// in reports that are finished. The parent relays SIGINT and SIGTERM: the
// child takes them from it alone, once each, however they were sent.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>

#include "ending.hpp"

namespace vennastrel::harness {

// SIGINT and SIGTERM, less those the process was started with ignored,
// which stay ignored.
sigset_t watched_signals();

// Whether the process should run its cases itself: under a tracer (a
// debugger, strace), which follows this process only, or under valgrind,
// whose tools count and check a process by itself and name a crash
// themselves.
bool run_alone_by_nature();

struct Fork {
  pid_t child = 0;  // in the parent: the child's process id; in the child: 0
  int relay = -1;   // the parent's signals: written by the parent, read by the child
  sigset_t before;  // the signal mask the process had before the fork
};

// Forks, with the watched signals and SIGCHLD blocked in the parent: the
// parent's side and the child's, or nothing when the process cannot fork.
// Made before any thread starts.
std::optional<Fork> fork_supervised();

// The parent's side: relays the watched signals to the child until it ends,
// and says how it ended.
ProcessEnd supervise(const Fork& fork);

}  // namespace vennastrel::harness
