/*
 * Finds out what ended a process that stopped before its cases returned. Fatal-signal handlers and
 * an on_exit hook record in the RunRecord which case the faulting or exiting thread was running,
 * read from running_case. In Report mode they also write an error line naming the signal and the
 * case, to standard error and to each FatalLine's descriptor. watch_endings installs the handlers
 * once per process and arms them with a run's state, and stop_watching_endings disarms them. On
 * the waiting side, ProcessEnd decodes the wait status, and finish_ended_run turns the cases still
 * held in slots into failed or interrupted results, completes the reports and chooses the exit
 * status.
 */
#include "ending.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "vennastrel/harness/runner.hpp"

namespace vennastrel::harness {
namespace {

// Signals whose default action ends the process with a fault or an abort; SIGINT and SIGTERM are
// not among them.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr std::size_t kFatalCount = std::size(kFatalSignals);

// Enough for the handlers and for a sanitizer's report that they hand the signal to.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

// What the handlers work from: set up before the run's threads start, and
// never destroyed, since a handler may run while the process is ending.
struct Watch {
  // While false, the handlers neither record nor report, and the signal still passes on to the
  // previous action.
  std::atomic<bool> active{false};
  RunRecord* record = nullptr;
  std::span<const CaseDescriptor> cases;
  EndingWatch how = EndingWatch::Record;
  FatalLine fatal_lines[kMaxReports] = {};
  std::size_t fatal_count = 0;
  std::function<void(int)> on_exit;
  // The actions replaced at install time, stored by position in kFatalSignals and restored before
  // the signal is passed on.
  struct sigaction previous[kFatalCount] = {};
};

Watch& watch() {
  static Watch* const instance = new Watch;
  return *instance;
}

// A line built without allocating, for the handlers: what a signal handler
// may call is only what is async-signal-safe.
class Line {
 public:
  void add(std::string_view text) {
    for (const char c : text) put(c);
  }
  void add_number(std::uint64_t value) {
    // Twenty digits hold any uint64_t. Example: 305 is stored as 5, 0, 3 and put out back to
    // front.
    char digits[20];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) put(digits[--n]);
  }
  // A name as printable ASCII: every other byte, and those of `escaped`, as
  // \xNN. Decoding UTF-8 and looking up characters is not for a handler.
  void add_name(std::string_view name, std::string_view escaped) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      // Example: the byte 0x1B, or any character listed in escaped, becomes \x1B.
      const bool plain = byte >= 0x20 && byte < 0x7F && escaped.find(c) == std::string_view::npos;
      if (plain) {
        put(c);
        continue;
      }
      add("\\x");
      put(kHex[byte >> 4]);
      put(kHex[byte & 0xF]);
    }
  }
  void add_signal(int signal) {
    // sigabbrev_np gives the name without its SIG prefix, or null for a number it does not know.
    if (const char* abbreviation = ::sigabbrev_np(signal)) {
      add("SIG");
      add(abbreviation);
    } else {
      add("signal ");
      add_number(static_cast<std::uint64_t>(signal));
    }
  }
  void write_to(int fd) const {
    for (std::size_t done = 0; done < size_;) {
      const ssize_t n = ::write(fd, data_ + done, size_ - done);
      // A write can be interrupted or partial, so it is retried until everything is written or the
      // write fails.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  void put(char c) {
    // Text past 1024 bytes is dropped, since nothing here may allocate.
    if (size_ < sizeof data_) data_[size_++] = c;
  }
  char data_[1024];
  std::size_t size_ = 0;
};

void record_ending(RunRecord& record, std::int64_t index, int signal) {
  std::int64_t none = -1;
  // Only the first ending is kept: the exchange succeeds only while ending_case is still -1.
  if (record.ending_case.compare_exchange_strong(none, index)) {
    record.ending_signal.store(signal, std::memory_order_relaxed);
  }
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
  const int saved_errno = errno;
  Watch& w = watch();
  std::size_t slot = 0;
  while (slot < kFatalCount && kFatalSignals[slot] != signal) ++slot;
  // A fault, or a signal the process raised, belongs to the thread it
  // reaches; one sent from outside reaches any thread.
  const bool raised_here = info->si_code > 0 || info->si_pid == ::getpid();
  // -1 when this thread runs no case.
  const std::int64_t index = running_case();
  if (w.active.load()) {
    // A signal sent from outside is reported, but it is not pinned on whichever case the receiving
    // thread happens to run.
    if (raised_here && index >= 0) record_ending(*w.record, index, signal);
    if (w.how == EndingWatch::Report) {
      const bool named = index >= 0 && static_cast<std::size_t>(index) < w.cases.size();
      // Shared by both kinds of line; each destination gets the case name escaped as its FatalLine
      // asks.
      const auto what = [&](Line& line, std::string_view escaped) {
        line.add("the process received ");
        line.add_signal(signal);
        if (!named) return;
        line.add(" while ");
        line.add_name(w.cases[static_cast<std::size_t>(index)].name, escaped);
        line.add(" ran");
      };
      Line error;
      error.add("error: ");
      what(error, {});
      error.add("\n");
      error.write_to(STDERR_FILENO);
      for (std::size_t i = 0; i < w.fatal_count; ++i) {
        const FatalLine& fatal = w.fatal_lines[i];
        Line line;
        line.add(fatal.prefix);
        what(line, fatal.escaped);
        line.add("\n");
        line.write_to(fatal.fd);
      }
    }
  }
  // The signal goes on to what handled it before: a fault happens again when
  // the handler returns, a signal that was sent is sent again.
  if (slot < kFatalCount) ::sigaction(signal, &w.previous[slot], nullptr);
  // The signal is resent under the restored action; errno is put back last because the calls above
  // may change it.
  if (info->si_code <= 0) ::raise(signal);
  errno = saved_errno;
}

void on_exit_hook(int status, void*) {
  Watch& w = watch();
  if (!w.active.load()) return;
  const std::int64_t index = running_case();
  // Signal 0 records that the case ended the process by exiting.
  if (index >= 0) record_ending(*w.record, index, 0);
  if (w.how == EndingWatch::Report && w.on_exit) {
    // Cleared first, so the callback runs once and a signal that arrives during it is neither
    // recorded nor reported.
    w.active = false;
    w.on_exit(status);
  }
}

std::string how_it_ended(const ProcessEnd& end, int signal) {
  return signal != 0 ? signal_name(signal) : "status " + std::to_string(end.status);
}

}  // namespace

std::int64_t& running_case() {
  // Set by whatever runs a case on this thread; -1 when it runs none.
  thread_local std::int64_t index = -1;
  return index;
}

SignalStack::SignalStack() {
  // If mmap or sigaltstack fails, memory_ stays unset, and the handlers run on the thread's own
  // stack.
  void* memory = ::mmap(nullptr, kSignalStackBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kSignalStackBytes;
  if (::sigaltstack(&stack, nullptr) != 0) {
    ::munmap(memory, kSignalStackBytes);
    return;
  }
  memory_ = memory;
}

SignalStack::~SignalStack() {
  if (!memory_) return;
  stack_t none{};
  // Disabled before the unmap, so no handler can land on freed memory.
  none.ss_flags = SS_DISABLE;
  ::sigaltstack(&none, nullptr);
  ::munmap(memory_, kSignalStackBytes);
}

void watch_endings(RunRecord& record, std::span<const CaseDescriptor> cases, EndingWatch how,
                   std::span<const FatalLine> fatal_lines, std::function<void(int)> on_exit) {
  Watch& w = watch();
  // The handlers, the exit hook and the main thread's signal stack are installed once per process;
  // later calls only rearm the Watch.
  static const bool installed = [&w] {
    for (std::size_t i = 0; i < kFatalCount; ++i) {
      struct sigaction action {};
      action.sa_sigaction = on_fatal_signal;
      // SA_ONSTACK puts handlers on the alternate stack, so a stack overflow can still be
      // reported; a thread with no alternate stack uses its own.
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      ::sigemptyset(&action.sa_mask);
      ::sigaction(kFatalSignals[i], &action, &w.previous[i]);
    }
    ::on_exit(on_exit_hook, nullptr);
    // The main thread's stack, for the process's life.
    static const SignalStack main_stack;
    return true;
  }();
  (void)installed;
  w.record = &record;
  w.cases = cases;
  w.how = how;
  // Fatal lines beyond kMaxReports are dropped.
  w.fatal_count = std::min(fatal_lines.size(), kMaxReports);
  std::copy_n(fatal_lines.begin(), w.fatal_count, w.fatal_lines);
  w.on_exit = std::move(on_exit);
  // Set last, after every other field, so a handler that sees active also sees the run's state.
  w.active = true;
}

void stop_watching_endings() {
  watch().active = false;
}

ProcessEnd ProcessEnd::of_wait_status(int wait_status) {
  ProcessEnd end;
  // A status that shows neither a signal nor an exit leaves the defaults unchanged.
  if (WIFSIGNALED(wait_status)) {
    end.signal = WTERMSIG(wait_status);
  } else if (WIFEXITED(wait_status)) {
    end.status = WEXITSTATUS(wait_status);
  }
  return end;
}

int status_of(const ProcessEnd& end) {
  // Example: SIGSEGV (11) gives 139.
  return end.signal != 0 ? 128 + end.signal : end.status;
}

EndedRun finish_ended_run(RunRecord& record, Reports& reports,
                          std::span<const CaseDescriptor> cases, std::uint64_t runs,
                          std::size_t filtered_out, const ProcessEnd& end) {
  const auto relaxed = std::memory_order_relaxed;
  // Non-zero when a signal stopped the run; the cases still running then count as interrupted
  // rather than crashed.
  const int stopped_by = record.signal.load(relaxed);
  // A handler that saw the signal knows it even when a sanitizer's report
  // then ended the process with a status.
  const int signal = end.signal != 0 ? end.signal : record.ending_signal.load(relaxed);
  const std::int64_t ending_case = record.ending_case.load(relaxed);
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto seconds = [&](std::int64_t since) {
    // A start of 0 means none was stored, so its time is 0.0; otherwise the span is measured in
    // steady_clock ticks up to now.
    return since == 0 ? 0.0
                      : std::chrono::duration<double>(std::chrono::steady_clock::duration(
                                                          static_cast<std::int64_t>(now) - since))
                            .count();
  };
  Summary summary;
  summary.passed = record.passed.load(relaxed);
  summary.failed = record.failed.load(relaxed);
  summary.ignored = record.ignored.load(relaxed);
  summary.interrupted = record.interrupted.load(relaxed);
  summary.skipped = record.skipped.load(relaxed);
  summary.filtered_out = filtered_out;
  const std::string how = how_it_ended(end, signal);
  std::size_t running = 0;
  for (std::size_t i = 0; i < record.slot_count; ++i) {
    const std::int64_t index = record.slots[i].index.load(relaxed);
    // Free slots hold a negative index and are skipped.
    if (index < 0 || static_cast<std::size_t>(index) >= cases.size()) continue;
    CaseResult result;
    result.index = static_cast<std::size_t>(index);
    result.seconds = seconds(record.slots[i].started.load(relaxed));
    if (stopped_by != 0) {
      result.outcome = Outcome::Interrupted;
      result.message = "interrupted by " + signal_name(stopped_by);
      ++summary.interrupted;
    } else {
      result.outcome = Outcome::Failed;
      result.failure = FailureKind::Crash;
      // The case whose own thread ended the process is told so; every other case still running is
      // told that the process was killed, or ended, while it ran.
      result.failures.push_back(
          {index == ending_case ? "the case ended the process with " + how + " before it returned"
           : signal != 0        ? "the process was killed by " + how + " while the case ran"
                                : "the process ended with " + how + " while the case ran",
           std::nullopt});
      ++summary.failed;
    }
    reports.case_finished(result);
    ++running;
  }
  const std::uint64_t counted =
      summary.passed + summary.failed + summary.ignored + summary.interrupted + summary.skipped;
  // Cases never reached: the selected runs minus those already counted, never less than 0.
  summary.not_run = static_cast<std::size_t>(runs > counted ? runs - counted : 0);
  summary.signal = stopped_by;
  summary.seconds = seconds(record.started.load(relaxed));
  reports.run_finished(summary);
  // Example: a run stopped by SIGINT (2) ends with 130, a process killed by signal 9 ends with
  // 137, and an exit with no signal gives kFailureStatus.
  const int status = stopped_by != 0 ? 128 + stopped_by
                     : signal != 0   ? 128 + signal
                                     : kFailureStatus;
  return {status, running, how};
}

}  // namespace vennastrel::harness
