// Runs one case in a child process: the same executable, started again with
// the case's position in the registry, hands its result back through a
// channel the case cannot reach. A crash, an abort or an exit inside the
// case then ends only the child, and the processes it started end with it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "execute.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

struct IsolationSettings {
  std::string program_name;               // argv[0] of the child
  std::optional<double> timeout_seconds;  // the child is killed after it
  std::vector<std::string> subcases;      // the run's subcase filters, passed on
  bool exact = false;
};

// Runs the case in a child and waits for it. `registry_entry`, for a case
// of the registry, lets the child build that case alone. `child` holds the
// child's process id, which is also its process group's, while it runs (0
// otherwise), so that an interrupted run can end the group.
CaseResult run_isolated(const CaseDescriptor& descriptor, std::size_t index,
                        const std::optional<std::string>& registry_entry,
                        const IsolationSettings& settings, std::atomic<pid_t>& child);

// The child's side: runs the case on this thread and hands its result to
// the channel the parent gave it. Returns the process's exit status.
int run_as_isolated_child(std::span<const CaseDescriptor> cases, std::size_t index);

}  // namespace vennastrel::harness
