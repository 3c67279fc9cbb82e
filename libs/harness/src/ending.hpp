// A process that runs cases and ends inside one: how it is noticed, and how
// the reports are finished after it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "record.hpp"
#include "report.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

// The case that this thread runs, as a position in the registry; -1: none.
// The handlers below read it on the thread that ends the process.
std::int64_t& running_case();

// An alternate stack for this thread's fatal-signal handlers, for as long as
// it lives, so that a case that overflows its stack is still named.
class SignalStack {
 public:
  SignalStack();
  ~SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

 private:
  void* memory_ = nullptr;
};

enum class EndingWatch {
  // A supervising process finishes the reports: the handlers only record
  // which case ended the process, and how.
  Record,
  // The process is on its own: a fatal signal is named on standard error
  // with its case, and in the reports whose format has a line for it;
  // `on_exit` finishes the reports when a case calls exit().
  Report,
};

// A report that a fatal signal writes a line to from its handler: `prefix`,
// then what the process received and the case it ran, the characters of
// `escaped` shown as \xNN in the case's name (ReportFormat::fatal_prefix).
struct FatalLine {
  int fd;
  std::string_view prefix;
  std::string_view escaped;
};

// Installs the fatal-signal handlers (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGSYS) and an exit hook, once for the process, the main thread
// on a SignalStack. A handler does its part and then hands the signal to
// what handled it before (the default action, or a sanitizer's report), so
// that the process ends as it would have. `fatal_lines` are the reports
// that a fatal signal writes a line to; `on_exit` runs in the exit hook with the exit status, and
// may end the process.
void watch_endings(RunRecord& record, std::span<const CaseDescriptor> cases, EndingWatch how,
                   std::span<const FatalLine> fatal_lines = {},
                   std::function<void(int exit_status)> on_exit = {});

// The run's process is over: it will report no more.
void stop_watching_endings();

// How the process that ran the cases ended.
struct ProcessEnd {
  int status = 0;  // its exit status, when it exited
  int signal = 0;  // the signal that killed it; 0: it exited
  static ProcessEnd of_wait_status(int wait_status);
};

// The status a run ends with when its process ended by `end`.
int status_of(const ProcessEnd& end);

// Writes the end of every report that the run's process left unfinished:
// each case it was running, as the record says, fails with how the process
// ended (or is interrupted, when a signal was stopping the run), and the
// summary counts what the record counted, `runs` in all, besides the
// `filtered_out`. The run's status is 128 + the signal's number for a
// signal, 101 otherwise.
struct EndedRun {
  int status;
  std::size_t running;  // the cases that were running
  std::string how;      // how the process ended: "status 0", "SIGSEGV"
};
EndedRun finish_ended_run(RunRecord& record, Reports& reports,
                          std::span<const CaseDescriptor> cases, std::uint64_t runs,
                          std::size_t filtered_out, const ProcessEnd& end);

}  // namespace vennastrel::harness
