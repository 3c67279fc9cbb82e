#include "vennastrel/harness/runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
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
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ending.hpp"
#include "isolate.hpp"
#include "options.hpp"
#include "recorder.hpp"
#include "registered.hpp"
#include "report.hpp"
#include "scheduler.hpp"
#include "selection.hpp"
#include "shard.hpp"
#include "subcase.hpp"
#include "supervisor.hpp"
#include "vennastrel/cli/entry.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::harness {
namespace {

// "error: MESSAGE" on standard error, "error:" in the parser's error style
// when colour is chosen for that stream.
int report_harness_error(const RunContext& context, diagnostic::ColorChoice color,
                         std::string_view message) {
  cli::StyledText text;
  text.append(cli::Styles().error, "error:").append(" ").append(message).append("\n");
  write_all(context.err,
            diagnostic::use_color(color, context.err_color) ? text.ansi() : cli::plain_text(text));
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
  return sink_error_text(error);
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

sigset_t g_mask_before_watch;
std::atomic<bool> g_watching{false};

// A child forked by a case starts with the signal mask the process had.
void restore_mask_in_child() {
  if (g_watching.load()) ::sigprocmask(SIG_SETMASK, &g_mask_before_watch, nullptr);
}

// SIGINT and SIGTERM are blocked in every thread (the cases' threads inherit
// the mask) and taken by one thread: from a signalfd, or in a supervised run
// from the relay of the supervising process. The first hands the signal to
// the run's loop, which stops and writes its reports, and wakes every report
// that waits for its reader; a second, or one after the reports, ends the
// process at once (a supervising process then finishes the reports). No
// handler runs, so nothing async-signal-unsafe happens in one. Stopped and
// joined when the run is over, so that the process ends with the threads it
// had.
class SignalWatch {
 public:
  // `relay`: the supervising process's descriptor; -1: watch the signals
  // themselves. `before`: the mask the process had before any was blocked.
  SignalWatch(const std::shared_ptr<Shared>& shared, int relay, const sigset_t& before)
      : shared_(shared), relay_(relay) {
    const sigset_t watched = watched_signals();
    bool any = false;
    for (const int signal : {SIGINT, SIGTERM}) any |= ::sigismember(&watched, signal) == 1;
    if (!any && relay < 0) return;
    g_mask_before_watch = before;
    sigset_t mask = before;
    for (const int signal : {SIGINT, SIGTERM}) {
      if (::sigismember(&watched, signal) == 1) ::sigaddset(&mask, signal);
    }
    if (::pthread_sigmask(SIG_SETMASK, &mask, nullptr) != 0) return;
    source_ = relay >= 0 ? relay : ::signalfd(-1, &watched, SFD_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    try {
      if (source_ < 0 || stop_ < 0) throw std::runtime_error("no descriptor");
      thread_ = std::thread(
          [shared, source = source_, stop = stop_, relayed = relay >= 0, wake = shared->wake,
           record = shared->record] { watch(*shared, source, relayed, stop, wake, record); });
    } catch (const std::exception&) {
      // Without the watcher the signals keep their usual effect.
      ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
      return;
    }
    g_watching = true;
    static const int registered = ::pthread_atfork(nullptr, nullptr, restore_mask_in_child);
    (void)registered;
  }

  ~SignalWatch() {
    if (thread_.joinable()) {
      {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop_watching = true;
      }
      const std::uint64_t one = 1;
      while (::write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
      }
      thread_.join();
      g_watching = false;
      ::pthread_sigmask(SIG_SETMASK, &g_mask_before_watch, nullptr);
    }
    if (source_ >= 0 && source_ != relay_) ::close(source_);
    if (relay_ >= 0) ::close(relay_);
    if (stop_ >= 0) ::close(stop_);
  }

  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  // The next signal from `source`; 0 when the watch is to end.
  static int next_signal(int source, bool relayed, int stop) {
    while (true) {
      pollfd waits[2] = {{source, POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return 0;
      }
      if (waits[1].revents != 0) return 0;
      if (relayed) {
        unsigned char byte = 0;
        const ssize_t n = ::read(source, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;  // the supervising process is gone
        return byte;
      }
      signalfd_siginfo info{};
      const ssize_t n = ::read(source, &info, sizeof info);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n != static_cast<ssize_t>(sizeof info)) return 0;
      return static_cast<int>(info.ssi_signo);
    }
  }

  // `wake` and `record` are set before the watch starts.
  static void watch(Shared& shared, int source, bool relayed, int stop, int wake,
                    RunRecord* record) {
    while (const int signal = next_signal(source, relayed, stop)) {
      // Before the lock, which a report that waits for its reader holds.
      if (record) {
        int none = 0;
        record->signal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
      }
      if (wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
      }
      const std::lock_guard lock(shared.mutex);
      if (shared.stop_watching) return;
      if (shared.done || shared.signal != 0) std::_Exit(128 + signal);
      shared.signal = signal;
      shared.changed.notify_all();
    }
  }

  std::shared_ptr<Shared> shared_;
  int relay_ = -1;
  int source_ = -1;
  int stop_ = -1;
  std::thread thread_;
};

// What test_main adds to a run: the process is the run's own, so that it
// may be supervised, watch its signals, and handle the ways a case ends it.
struct ProcessRun {
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::unique_ptr<RunMemory> memory;  // the record, as long as the process needs it
  std::optional<SignalWatch> watch;   // destroyed before the memory it writes to
  bool supervisor = false;            // this process supervised the run that another made
};

struct RunOutcome {
  int status = 0;
  bool abandoned = false;  // some case still runs
};

// A report and how its failure is named.
struct Output {
  Report* report;
  std::string name;  // "the report", or "the JSON report to PATH"
};

// Says on standard error which reports could not be written, and closes them.
int finish_outputs(const std::vector<Output>& outputs, const RunContext& context,
                   diagnostic::ColorChoice color, int status) {
  for (const auto& output : outputs) {
    if (const int e = output.report->finish()) {
      status =
          report_harness_error(context, color, "could not write " + output.name + ": " + reason(e));
    }
  }
  return status;
}

// A file descriptor closed when the run is over.
struct OwnedFd {
  int fd = -1;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

// A file that exists while the run does: created before the first case, and
// removed when the run ends as it should, but left when a case ends the
// process, so that whoever started it sees that it ended early.
class PrematureExitFile {
 public:
  PrematureExitFile() = default;
  PrematureExitFile(const PrematureExitFile&) = delete;
  PrematureExitFile& operator=(const PrematureExitFile&) = delete;
  ~PrematureExitFile() {
    if (!path_.empty() && !keep_) ::unlink(path_.c_str());
  }
  // 0, or why the file could not be made.
  int create(const std::string& path) {
    if (path.empty()) return 0;
    if (const int e = touch(path)) return e;
    path_ = path;
    return 0;
  }
  void keep() { keep_ = true; }

  // Creates `path` if it does not exist; 0, or errno.
  static int touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }

 private:
  std::string path_;
  bool keep_ = false;
};

// What the runner that started the executable asks through the environment,
// where the command line does not say otherwise: the filter, and the JUnit
// report's file.
void apply_runner_environment(Options& options, const RunContext& context) {
  if (options.filters.empty() && !context.test_only.empty()) {
    options.filters.push_back(context.test_only);
  }
  const ReportFormat* junit = find_report_format("junit");
  const bool junit_named =
      std::any_of(options.files.begin(), options.files.end(),
                  [&](const FileReport& file) { return file.format == junit; });
  if (junit && !junit_named && !context.xml_output_file.empty()) {
    options.files.push_back({junit, context.xml_output_file});
  }
}

RunOutcome run_parsed(std::span<const CaseDescriptor> cases, const cli::Command& command,
                      Options options, const RunContext& context,
                      const std::shared_ptr<Shared>& shared, ProcessRun* process) {
  const auto error = [&](std::string_view message) {
    return report_harness_error(context, options.color, message);
  };
  // The parent has looked at the registry: the child runs its case at once.
  set_subcase_filters(options.subcases, options.exact);
  if (options.isolated_case) return {run_as_isolated_child(cases, *options.isolated_case)};
  if (const auto problem = registration_problem(cases); !problem.empty()) return {error(problem)};
  if (auto problem = naming_problem(cases); !problem.empty()) return {error(problem)};
  apply_runner_environment(options, context);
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
    const ShardSetting settings[] = {
        {&kHarnessShardVariables, context.shard_index, context.total_shards},
        {&kTestShardVariables, context.test_shard_index, context.test_total_shards},
        {&kGtestShardVariables, context.gtest_shard_index, context.gtest_total_shards}};
    auto from_environment = shard_from_environment(settings);
    if (!from_environment) {
      cli::report(from_environment.error(), command,
                  {context.out, context.err, context.out_color, context.err_color},
                  options.program_name);
      return {kFailureStatus};
    }
    shard = *from_environment;
  }
  if (shard) {
    auto part = shard_of(selection.indices, *shard);
    selection.filtered_out += selection.indices.size() - part.size();
    selection.indices = std::move(part);
  }
  // Tells the runner that the executable shards as it was asked to.
  if (!context.shard_status_file.empty()) {
    if (const int e = PrematureExitFile::touch(context.shard_status_file)) {
      return {error("could not touch the shard status file " +
                    diagnostic::quote(context.shard_status_file) + ": " + reason(e))};
    }
  }

  if (options.list) {
    if (const int e = write_listing(*options.format, context.out, cases, selection.indices)) {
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
    cli::report(too_many, command, {context.out, context.err, context.out_color, context.err_color},
                options.program_name);
    return {kFailureStatus};
  }

  PrematureExitFile premature_exit;
  if (const int e = premature_exit.create(context.premature_exit_file)) {
    return {error("could not create the premature exit file " +
                  diagnostic::quote(context.premature_exit_file) + ": " + reason(e))};
  }

  RunInfo info;
  if (options.shuffle) {
    info.seed = options.shuffle_seed ? *options.shuffle_seed : std::random_device()();
  }
  info.count = static_cast<std::size_t>(runs);
  info.threads = options.threads > 0 ? options.threads
                                     : std::clamp<std::size_t>(context.processors, 1, kMaxThreads);

  // A supervised run keeps its record where the supervising process can read it.
  bool supervised = process && !options.unsupervised && !run_alone_by_nature();
  auto memory = supervised ? RunMemory::make(info.threads, true) : nullptr;
  if (!memory) {
    supervised = false;
    memory = RunMemory::make(info.threads, false);
  }
  RunRecord& record = memory->record();
  if (process) process->memory = std::move(memory);
  // Wakes the reports that wait for their readers, once the run is told to stop.
  const OwnedFd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  {
    const std::lock_guard lock(shared->mutex);
    shared->record = &record;
    shared->wake = wake.fd;
  }

  // Every report is made, and each file created, before any case runs: a
  // report that cannot be written fails the run at once.
  Reports reports;
  std::vector<Output> outputs;
  std::vector<FatalLine> fatal_lines;
  const auto add = [&](fallible::Result<std::unique_ptr<Report>, int> made, std::string name,
                       const ReportFormat& format) -> int {
    if (!made) return made.error();
    outputs.push_back({made->get(), std::move(name)});
    if (!format.fatal_prefix.empty()) {
      fatal_lines.push_back({(*made)->fd(), format.fatal_prefix, format.fatal_escaped});
    }
    reports.add(std::move(*made));
    return 0;
  };
  const bool out_color = diagnostic::use_color(options.color, context.out_color);
  const DurationSettings durations{.each = options.durations,
                                   .slowest = options.report_slowest.value_or(0)};
  std::size_t states = 0;
  const ReportFormat& out_format = *options.format;
  if (const int e = add(out_format.make({.sink = std::make_unique<Sink>(
                                             context.out, record.reports[states].error, wake.fd),
                                         .state = record.reports[states],
                                         .cases = cases,
                                         .color = out_color,
                                         .durations = durations,
                                         .suite = options.program_name}),
                        "the report", out_format)) {
    return {error("could not make a temporary file for the report: " + reason(e))};
  }
  for (const auto& file : options.files) {
    const std::string name =
        "the " + std::string(file.format->title) + " report to " + diagnostic::quote(file.path);
    const auto failed = [&](int e) {
      return RunOutcome{error("could not write " + name + ": " + reason(e))};
    };
    auto fd = open_report_file(file.path);
    if (!fd) return failed(fd.error());
    ++states;
    auto made = file.format->make(
        {.sink = std::make_unique<Sink>(*fd, record.reports[states].error, wake.fd),
         .state = record.reports[states],
         .cases = cases,
         .durations = {.slowest = durations.slowest},
         .suite = options.program_name});
    if (const int e = add(std::move(made), name, *file.format)) return failed(e);
  }

  RunOrder order(selection.indices, options.repeat, info.seed);
  ScheduleSettings settings;
  settings.threads = info.threads;
  settings.timeout_seconds = options.timeout_seconds;
  settings.fail_fast = options.fail_fast;
  settings.run_ignored = options.ignored_only || options.include_ignored;
  if (options.isolate) {
    settings.isolation = IsolationSettings{options.program_path, options.timeout_seconds,
                                           options.subcases, options.exact};
  }
  settings.warn = [&](const std::string& line) { write_all(context.err, line); };
  settings.record = &record;

  if (process) {
    std::optional<Fork> fork = supervised ? fork_supervised() : std::nullopt;
    if (fork && fork->child != 0) {
      // The parent: the child runs the cases and writes the reports; what
      // it leaves unwritten when it ends inside a case is written here.
      process->supervisor = true;
      const ProcessEnd end = supervise(*fork);
      if (record.over.load()) {
        const int status = record.status.load();
        if (end.signal != 0) {
          error("the process that ran the cases was killed by " + signal_name(end.signal) +
                " after the run");
        }
        return {status != 0 ? status : status_of(end)};
      }
      premature_exit.keep();
      const auto ended =
          finish_ended_run(record, reports, cases, runs, selection.filtered_out, end);
      if (ended.running == 0 && record.signal.load() == 0) {
        // Nothing in the reports says why the run failed.
        error("the process that ran the cases ended with " + ended.how + " while no case ran");
      }
      return {finish_outputs(outputs, context, options.color, ended.status)};
    }
    sigset_t before;
    if (fork) {
      watch_endings(record, cases, EndingWatch::Record);
      before = fork->before;
    } else {
      // On its own, the process finishes its reports itself when a case calls exit().
      watch_endings(record, cases, EndingWatch::Report, fatal_lines, [&](int exit_status) {
        const std::lock_guard lock(shared->mutex);
        const auto ended = finish_ended_run(record, reports, cases, runs, selection.filtered_out,
                                            {exit_status, 0});
        std::fflush(nullptr);
        if (ended.running == 0) error("the process ended with " + ended.how + " while no case ran");
        std::_Exit(finish_outputs(outputs, context, options.color, ended.status));
      });
      ::pthread_sigmask(SIG_SETMASK, nullptr, &before);
    }
    process->watch.emplace(shared, fork ? fork->relay : -1, before);
    settings.signal_stacks = true;
  }
  // The exit hook may refer to this run only while it lasts, however it ends.
  const struct EndingsWatched {
    bool watched;
    ~EndingsWatched() {
      if (watched) stop_watching_endings();
    }
  } endings_watched{process != nullptr};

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
  outcome.status = finish_outputs(outputs, context, options.color, outcome.status);
  if (process) {
    record.status.store(outcome.status);
    record.over.store(true);
  }
  return outcome;
}

RunOutcome run_with(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
                    const RunContext& context, const std::shared_ptr<Shared>& shared,
                    ProcessRun* process) {
  try {
    auto command = options_command();
    auto parsed = parse_options(command, arguments);
    if (!parsed) {
      const int status =
          cli::report(parsed.error(), command,
                      {context.out, context.err, context.out_color, context.err_color});
      return {status == cli::kExitSuccess ? 0 : kFailureStatus};
    }
    return run_parsed(cases, command, std::move(*parsed), context, shared, process);
  } catch (const std::bad_alloc&) {
    // The cases still running, if any, are abandoned by the scheduler.
    return {report_harness_error(context, diagnostic::ColorChoice::Auto,
                                 "the harness ran out of memory"),
            true};
  } catch (const std::exception& exception) {
    return {report_harness_error(context, diagnostic::ColorChoice::Auto, exception.what()), true};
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

void on_broken_pipe(int) {}

// A reader that goes away (`| head -1`) fails the report it read, which the
// run says on standard error, and leaves the others to be written: the
// process is not killed. A handler rather than SIG_IGN, so that the programs
// that cases start get the usual SIGPIPE (exec resets handlers, not SIG_IGN).
// A disposition that the program set for itself stays.
void ignore_broken_pipes() {
  struct sigaction action {};
  if (::sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
  action.sa_handler = on_broken_pipe;
  action.sa_flags = SA_RESTART;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

RunContext process_context() {
  RunContext context;
  context.out_color = diagnostic::ColorEnvironment::of(stdout);
  context.err_color = diagnostic::ColorEnvironment::of(stderr);
  context.processors = std::max(1u, std::thread::hardware_concurrency());
  for (auto [variable, value] : {
           std::pair{kShardIndexVariable, &context.shard_index},
           std::pair{kTotalShardsVariable, &context.total_shards},
           std::pair{kTestShardVariables.index, &context.test_shard_index},
           std::pair{kTestShardVariables.count, &context.test_total_shards},
           std::pair{kGtestShardVariables.index, &context.gtest_shard_index},
           std::pair{kGtestShardVariables.count, &context.gtest_total_shards},
           std::pair{"TEST_SHARD_STATUS_FILE", &context.shard_status_file},
           std::pair{"XML_OUTPUT_FILE", &context.xml_output_file},
           std::pair{"TESTBRIDGE_TEST_ONLY", &context.test_only},
           std::pair{"TEST_PREMATURE_EXIT_FILE", &context.premature_exit_file},
       }) {
    if (const char* set = std::getenv(variable)) *value = set;
  }
  return context;
}

int run(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
        const RunContext& context) {
  return run_with(cases, arguments, context, std::make_shared<Shared>(), nullptr).status;
}

void test_main(int argc, char** argv, const CaseDescriptor* cases, std::size_t count) {
  test_main(argc, argv, std::span<const CaseDescriptor>(cases, count));
}

void test_main(int argc, char** argv, std::span<const CaseDescriptor> cases) {
  occupy_closed_standard_descriptors();
  watch_uncaught_check_failures();
  ignore_broken_pipes();
  ProcessRun process;
  const auto& shared = process.shared;
  const std::vector<std::string> arguments(argv, argv + std::max(argc, 0));
  const auto outcome = run_with(cases, arguments, process_context(), shared, &process);
  std::fflush(nullptr);
  if (process.supervisor) std::_Exit(outcome.status);
  int status = outcome.status;
  // A check that fails on a thread of a case from now on ends the process
  // at once with a failure; one since the run's count fails it here.
  end_of_run_for_stray_failures();
  if (const std::size_t strays = stray_failure_count(); strays > 0 && status == 0) {
    status = report_harness_error(process_context(), diagnostic::ColorChoice::Auto,
                                  stray_failures_text(0, strays));
    std::fflush(nullptr);
  }
  {
    const std::lock_guard lock(shared->mutex);
    shared->done = true;
    if (shared->signal != 0) status = 128 + shared->signal;
    if (shared->record) shared->record->status.store(status);
  }
  if (outcome.abandoned) {
    // A case still runs past its time limit or a signal: end now rather
    // than wait for it, and without destroying what it may still be using.
    std::_Exit(status == 0 ? kFailureStatus : status);
  }
  process.watch.reset();
  if (status != 0) std::exit(status);
}

}  // namespace vennastrel::harness
