#include "vennastrel/harness/runner.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "isolate.hpp"
#include "options.hpp"
#include "recorder.hpp"
#include "registered.hpp"
#include "report.hpp"
#include "scheduler.hpp"
#include "selection.hpp"
#include "shard.hpp"
#include "vennastrel/cli/entry.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace harness {
namespace {

// "error: MESSAGE" on standard error, "error:" in the parser's error style
// when colour is chosen for that stream.
int report_harness_error(const RunContext& context, cli::ColorChoice color,
                         std::string_view message) {
  cli::StyledText text;
  text.append(cli::Styles().error, "error:").append(" ").append(message).append("\n");
  write_all(context.err,
            cli::use_color(color, context.err_color) ? text.ansi() : cli::plain_text(text));
  return kFailureStatus;
}

// "a check failed on a thread that runs no case, at FILE:LINE:COLUMN", for
// the failures since the run's `first`; each was shown in full as it happened.
std::string stray_failures_text(std::size_t first, std::size_t count) {
  std::string text = count == 1
                         ? std::string("a check failed on a thread that runs no case")
                         : std::to_string(count) + " checks failed on threads that run no case";
  const auto places = stray_failure_places(first);
  for (std::size_t i = 0; i < places.size(); ++i) {
    text += i == 0 ? ", at " : i + 1 == places.size() && places.size() == count ? " and " : ", ";
    text += places[i];
  }
  if (places.size() < count) text += ", ...";
  return text;
}

std::string reason(int error) {
  return std::strerror(error);
}

// Whether the text is ASCII without NUL, as most names are: eight bytes at
// a time, since every case's name is looked at before a run.
bool plain_text(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u, kLow = 0x0101010101010101u;
  const auto plain = [](std::uint64_t word) {
    return (word & kHigh) == 0 && ((word - kLow) & ~word & kHigh) == 0;
  };
  if (text.size() < 8) {
    for (const char c : text) {
      if (c == 0 || static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  }
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (!plain(word)) return false;
  }
  // The last eight bytes, which overlap the words before when the size is no multiple of 8.
  std::memcpy(&word, text.data() + text.size() - 8, sizeof word);
  return plain(word);
}

// Filters, reports and CTest know a case by its name alone, which must say
// what it is: not empty, valid UTF-8 without NUL (no command line or CTest
// name could select it exactly), and no other case's.
std::string naming_problem(std::span<const CaseDescriptor> cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto name = cases[i].name;
    const char* problem = nullptr;
    if (name.empty()) {
      problem = "is empty";
    } else if (plain_text(name)) {
      problem = nullptr;
    } else if (name.find('\0') != std::string_view::npos) {
      problem = "holds a NUL character";
    } else if (!diagnostic::utf8::is_valid(name)) {
      problem = "is not valid UTF-8";
    }
    if (problem) {
      return "the name of the case at position " + std::to_string(i) + ", " +
             diagnostic::quote(name) + ", " + problem;
    }
    if (i > 0 && cases[i - 1].name == name) return "two cases are named " + diagnostic::quote(name);
  }
  return {};
}

struct RunOutcome {
  int status = 0;
  bool abandoned = false;  // some case still runs
};

RunOutcome run_parsed(std::span<const CaseDescriptor> cases, const cli::Command& command,
                      const Options& options, const RunContext& context,
                      const std::shared_ptr<Shared>& shared) {
  const auto error = [&](std::string_view message) {
    return report_harness_error(context, options.color, message);
  };
  // The parent has looked at the registry: the child runs its case at once.
  if (options.isolated_case) return {run_as_isolated_child(cases, *options.isolated_case)};
  if (const auto problem = registration_problem(cases); !problem.empty()) return {error(problem)};
  if (auto problem = naming_problem(cases); !problem.empty()) return {error(problem)};
  Selection selection = select(cases, options);
  if (selection.indices.empty() && options.fail_on_empty) {
    return {error(empty_selection_text(cases, options))};
  }
  if (selection.indices.empty() && !cases.empty()) {
    write_all(context.err, "warning: " + empty_selection_text(cases, options) + "\n");
  }
  // The command line's shard wins over the environment's, which is read
  // only when the line names none.
  std::optional<Shard> shard = options.shard;
  if (!shard) {
    auto from_environment = shard_from_environment(context.shard_index, context.total_shards);
    if (!from_environment) {
      cli::report(std::move(from_environment).error().bind(command, options.program_name),
                  {context.out, context.err, context.out_color, context.err_color});
      return {kFailureStatus};
    }
    shard = *from_environment;
  }
  if (shard) {
    auto part = shard_of(selection.indices, *shard);
    selection.filtered_out += selection.indices.size() - part.size();
    selection.indices = std::move(part);
  }

  if (options.list) {
    if (const int e = write_listing(options.format, context.out, cases, selection.indices)) {
      return {error("could not write the list of cases: " + reason(e))};
    }
    return {};
  }

  const std::uint64_t runs = static_cast<std::uint64_t>(selection.indices.size()) * options.repeat;
  if (runs > kMaxRuns) {
    auto too_many = cli::Error::bare(cli::ErrorKind::ValueValidation,
                                     std::to_string(selection.indices.size()) + " cases repeated " +
                                         std::to_string(options.repeat) + " times make " +
                                         std::to_string(runs) + " case runs; at most " +
                                         std::to_string(kMaxRuns) + " are allowed");
    cli::report(too_many.bind(command, options.program_name),
                {context.out, context.err, context.out_color, context.err_color});
    return {kFailureStatus};
  }

  RunInfo info;
  if (options.shuffle) {
    info.seed = options.shuffle_seed ? *options.shuffle_seed : std::random_device()();
  }
  info.count = static_cast<std::size_t>(runs);
  info.threads = options.threads > 0 ? options.threads
                                     : std::clamp<std::size_t>(context.processors, 1, kMaxThreads);
  Reports reports;
  auto out_report = make_report(
      options.format, context.out, cases, cli::use_color(options.color, context.out_color),
      {.each = options.durations, .slowest = options.report_slowest.value_or(0)});
  Report& out = *out_report;
  reports.add(std::move(out_report));
  // Created before any case runs: a report that cannot be written fails the run at once.
  Report* junit = nullptr;
  const auto junit_failure = [&](int e) {
    return error("could not write the JUnit report to " + diagnostic::quote(*options.junit_path) +
                 ": " + reason(e));
  };
  if (options.junit_path) {
    auto opened = open_junit(*options.junit_path, options.program_name, cases);
    if (!opened) return {junit_failure(opened.error())};
    junit = opened->get();
    reports.add(std::move(*opened));
  }

  RunOrder order(selection.indices, options.repeat, info.seed);
  ScheduleSettings settings;
  settings.threads = info.threads;
  settings.timeout_seconds = options.timeout_seconds;
  settings.fail_fast = options.fail_fast;
  settings.run_ignored = options.ignored_only || options.include_ignored;
  if (options.isolate) {
    settings.isolation = IsolationSettings{options.program_path, options.timeout_seconds};
  }
  settings.warn = [&](const std::string& line) { write_all(context.err, line); };

  const std::size_t strays_before = stray_failure_count();
  reports.run_started(info);
  auto result = run_cases(cases, order, settings, reports, shared);
  result.summary.filtered_out = selection.filtered_out;
  reports.run_finished(result.summary);

  // Every report is finished, whatever became of the others.
  RunOutcome outcome{
      result.summary.failed == 0 && result.summary.interrupted == 0 && result.summary.signal == 0
          ? 0
          : kFailureStatus,
      result.abandoned};
  if (!result.error.empty()) outcome.status = error(result.error);
  if (const std::size_t strays = stray_failure_count() - strays_before; strays > 0) {
    outcome.status = error(stray_failures_text(strays_before, strays));
  }
  if (const int e = out.finish())
    outcome.status = error("could not write the report: " + reason(e));
  if (junit) {
    if (const int e = junit->finish()) outcome.status = junit_failure(e);
  }
  return outcome;
}

RunOutcome run_with(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
                    const RunContext& context, const std::shared_ptr<Shared>& shared) {
  try {
    auto command = options_command();
    auto parsed = parse_options(command, arguments);
    if (!parsed) {
      const int status = cli::report(
          parsed.error(), {context.out, context.err, context.out_color, context.err_color});
      return {status == cli::kExitSuccess ? 0 : kFailureStatus};
    }
    return run_parsed(cases, command, *parsed, context, shared);
  } catch (const std::bad_alloc&) {
    // The cases still running, if any, are abandoned by the scheduler.
    return {report_harness_error(context, cli::ColorChoice::Auto, "the harness ran out of memory"),
            true};
  } catch (const std::exception& exception) {
    return {report_harness_error(context, cli::ColorChoice::Auto, exception.what()), true};
  }
}

// Gives a descriptor of 0-2 that the process started without a file of its
// own (/dev/null, read-only): no file a case opens can then take its number
// and receive a report, and a write to a closed standard output still fails
// (EBADF), as the run reports where output was expected.
void occupy_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (opened < 0 || opened == fd) continue;
    ::dup2(opened, fd);
    ::close(opened);
  }
}

sigset_t g_mask_before_watch;
std::atomic<bool> g_watching{false};

// A child forked by a case starts with the signal mask the process had.
void restore_mask_in_child() {
  if (g_watching.load()) ::sigprocmask(SIG_SETMASK, &g_mask_before_watch, nullptr);
}

// SIGINT and SIGTERM are blocked in every thread (the cases' threads inherit
// the mask) and taken by one thread that sigwait()s: the first hands the
// signal to the run's loop, which stops and writes its reports; a second,
// or one after the reports, ends the process at once. No handler runs, so
// nothing async-signal-unsafe happens in one. A signal the process was
// started with ignored stays ignored. Made before any other thread starts;
// stopped and joined when the run is over, so that the process ends with
// the threads it had.
class SignalWatch {
 public:
  explicit SignalWatch(const std::shared_ptr<Shared>& shared) : shared_(shared) {
    ::sigemptyset(&watched_);
    for (const int signal : {SIGINT, SIGTERM}) {
      struct sigaction action {};
      if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
        ::sigaddset(&watched_, signal);
        wake_ = signal;
      }
    }
    if (wake_ == 0 || ::pthread_sigmask(SIG_BLOCK, &watched_, &g_mask_before_watch) != 0) return;
    try {
      thread_ = std::thread([shared, watched = watched_] { watch(*shared, watched); });
    } catch (const std::exception&) {
      // Without the watcher the signals keep their usual effect.
      ::pthread_sigmask(SIG_SETMASK, &g_mask_before_watch, nullptr);
      return;
    }
    g_watching = true;
    static const int registered = ::pthread_atfork(nullptr, nullptr, restore_mask_in_child);
    (void)registered;
  }

  ~SignalWatch() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->stop_watching = true;
    }
    ::pthread_kill(thread_.native_handle(), wake_);
    thread_.join();
    g_watching = false;
    ::pthread_sigmask(SIG_SETMASK, &g_mask_before_watch, nullptr);
  }

  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  static void watch(Shared& shared, const sigset_t& watched) {
    while (true) {
      int signal = 0;
      if (::sigwait(&watched, &signal) != 0) continue;
      const std::lock_guard lock(shared.mutex);
      if (shared.stop_watching) return;
      if (shared.done || shared.signal != 0) std::_Exit(128 + signal);
      shared.signal = signal;
      shared.changed.notify_all();
    }
  }

  std::shared_ptr<Shared> shared_;
  sigset_t watched_;
  int wake_ = 0;  // a watched signal, sent to the watcher to end it
  std::thread thread_;
};

}  // namespace

RunContext process_context() {
  RunContext context;
  context.out_color = cli::ColorEnvironment::of(stdout);
  context.err_color = cli::ColorEnvironment::of(stderr);
  context.processors = std::max(1u, std::thread::hardware_concurrency());
  for (auto [variable, value] : {std::pair{kShardIndexVariable, &context.shard_index},
                                 std::pair{kTotalShardsVariable, &context.total_shards}}) {
    if (const char* set = std::getenv(variable)) *value = set;
  }
  return context;
}

int run(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
        const RunContext& context) {
  return run_with(cases, arguments, context, std::make_shared<Shared>()).status;
}

void test_main(int argc, char** argv, const CaseDescriptor* cases, std::size_t count) {
  test_main(argc, argv, std::span<const CaseDescriptor>(cases, count));
}

void test_main(int argc, char** argv, std::span<const CaseDescriptor> cases) {
  occupy_closed_standard_descriptors();
  watch_uncaught_check_failures();
  const auto shared = std::make_shared<Shared>();
  int status = 0;
  {
    const SignalWatch watch(shared);
    const std::vector<std::string> arguments(argv, argv + std::max(argc, 0));
    const auto outcome = run_with(cases, arguments, process_context(), shared);
    status = outcome.status;
    // A check that fails on a thread of a case from now on ends the process
    // at once with a failure; one since the run's count fails it here.
    end_of_run_for_stray_failures();
    if (const std::size_t strays = stray_failure_count(); strays > 0 && status == 0) {
      status = report_harness_error(process_context(), cli::ColorChoice::Auto,
                                    stray_failures_text(0, strays));
    }
    std::fflush(nullptr);
    {
      const std::lock_guard lock(shared->mutex);
      shared->done = true;
      if (shared->signal != 0) status = 128 + shared->signal;
    }
    if (outcome.abandoned) {
      // A case still runs past its time limit or a signal: end now rather
      // than wait for it, and without destroying what it may still be using.
      std::_Exit(status == 0 ? kFailureStatus : status);
    }
  }
  if (status != 0) std::exit(status);
}

}  // namespace harness
