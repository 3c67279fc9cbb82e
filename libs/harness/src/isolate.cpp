#include "isolate.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "options.hpp"
#include "recorder.hpp"
#include "registered.hpp"
#include "report.hpp"
#include "vennastrel/harness/runner.hpp"

extern char** environ;

namespace vennastrel::harness {
namespace {

// The child's result travels in a file of memory (memfd) that the parent
// makes and hands over as descriptor 3; the child maps it and closes the
// descriptor before its case runs, so that the case can neither take the
// channel over nor pass it to its own children. The parent reads it once the
// child is gone. It holds a header, then records appended as they happen:
// each failure of the case as it is recorded, so that a process that dies
// later still hands it back, and the whole result once the case returned.
constexpr int kResultDescriptor = 3;
constexpr std::size_t kChannelBytes = std::size_t{64} << 20;  // memory only as it is written
constexpr std::string_view kMagic = "harness-channel1";
constexpr std::size_t kCommittedAt = 16;  // bytes of complete records, the header's included
constexpr std::size_t kLostAt = 24;       // bytes of records that did not fit
constexpr std::size_t kHeaderBytes = 32;

enum Record : char {
  kFailure = 'F',  // recorded by the case's thread
  kStray = 'S',    // recorded on another thread of the process
  kEnd = 'E',      // the case returned: its whole result
};

using Clock = std::chrono::steady_clock;

// The result travels as a few length-prefixed fields; the parent trusts it
// only as far as it parses, and a result cut short counts as none.
void put_number(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void put_text(std::string& out, std::string_view text) {
  put_number(out, text.size());
  out.append(text);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool number(std::uint64_t& value) {
    if (bytes_.size() < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) {
      value |= static_cast<std::uint64_t>(
                   static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)]))
               << (8 * i);
    }
    bytes_.remove_prefix(8);
    return true;
  }
  bool text(std::string& value) {
    std::string_view view;
    if (!bytes(view)) return false;
    value.assign(view);
    return true;
  }
  bool bytes(std::string_view& value) {
    std::uint64_t size = 0;
    if (!number(size) || size > bytes_.size()) return false;
    value = bytes_.substr(0, static_cast<std::size_t>(size));
    bytes_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  bool character(char& value) {
    if (bytes_.empty()) return false;
    value = bytes_.front();
    bytes_.remove_prefix(1);
    return true;
  }
  bool at_end() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// File names of source locations live as long as the program; a location
// read back from a child needs storage of its own for as long.
const char* stored_file_name(const std::string& name) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<std::string>> names;
  const std::lock_guard lock(mutex);
  for (const auto& stored : names) {
    if (*stored == name) return stored->c_str();
  }
  names.push_back(std::make_unique<std::string>(name));
  return names.back()->c_str();
}

void put_failure(std::string& out, const Failure& failure) {
  put_text(out, failure.message);
  put_number(out, failure.where ? 1 : 0);
  if (failure.where) {
    put_text(out, failure.where->file);
    put_number(out, failure.where->line);
    put_number(out, failure.where->column);
  }
}

bool read_failure(Reader& in, Failure& failure) {
  std::uint64_t has_where = 0;
  if (!in.text(failure.message) || !in.number(has_where)) return false;
  if (has_where) {
    std::string file;
    std::uint64_t line = 0, column = 0;
    if (!in.text(file) || !in.number(line) || !in.number(column)) return false;
    failure.where = SourceLocation{stored_file_name(file), static_cast<std::uint32_t>(line),
                                   static_cast<std::uint32_t>(column)};
  }
  return true;
}

std::string encode(const CaseResult& result) {
  std::string out;
  put_number(out, static_cast<std::uint64_t>(result.outcome));
  put_number(out, static_cast<std::uint64_t>(result.failure));
  put_text(out, result.message);
  put_number(out, result.failures.size());
  for (const auto& failure : result.failures) put_failure(out, failure);
  put_number(out, result.warnings.size());
  for (const auto& warning : result.warnings) put_failure(out, warning);
  return out;
}

bool decode(std::string_view bytes, CaseResult& result) {
  Reader in(bytes);
  std::uint64_t outcome = 0, failure = 0, count = 0;
  if (!in.number(outcome) || !in.number(failure) || !in.text(result.message) || !in.number(count) ||
      outcome > static_cast<std::uint64_t>(Outcome::Skipped) || failure > 3 ||
      count > bytes.size()) {
    return false;
  }
  result.outcome = static_cast<Outcome>(outcome);
  result.failure = static_cast<FailureKind>(failure);
  const auto read_list = [&](std::vector<Failure>& list, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
      Failure f;
      if (!read_failure(in, f)) return false;
      list.push_back(std::move(f));
    }
    return true;
  };
  if (!read_list(result.failures, count) || !in.number(count) || count > bytes.size() ||
      !read_list(result.warnings, count)) {
    return false;
  }
  return in.at_end();
}

void store_number(char* at, std::uint64_t value) {
  std::string bytes;
  put_number(bytes, value);
  std::memcpy(at, bytes.data(), bytes.size());
}

std::uint64_t load_number(std::string_view at) {
  Reader in(at);
  std::uint64_t value = 0;
  return in.number(value) ? value : 0;
}

// The child's side of the channel. Never destroyed: a thread the case left
// running may still record a failure while the process ends.
class Journal {
 public:
  // Maps the channel and closes its descriptor; false if it is no channel.
  bool open() {
    struct stat status {};
    if (::fstat(kResultDescriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) != kChannelBytes) {
      return false;
    }
    void* mapped =
        ::mmap(nullptr, kChannelBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kResultDescriptor, 0);
    ::close(kResultDescriptor);
    if (mapped == MAP_FAILED) return false;
    base_ = static_cast<char*>(mapped);
    if (std::string_view(base_, kMagic.size()) != kMagic) return false;
    used_ = kHeaderBytes;
    return true;
  }

  // A failure as it happens. One on another thread before the case returned
  // is the case's too: the process runs nothing else.
  void note(const Failure& failure, bool stray) {
    std::string payload;
    put_failure(payload, failure);
    const std::lock_guard lock(mutex_);
    append_locked(stray ? kStray : kFailure, payload);
    if (stray && !ended_) strays_.push_back(failure);
  }

  // The case returned: its result, with the failures of the other threads so
  // far; any failure after this is recorded after the result.
  void finish(const CaseDescriptor& descriptor, std::size_t index, Ending ending, double seconds) {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    for (auto& failure : strays_) ending.failures.push_back(std::move(failure));
    strays_.clear();
    CaseResult result = judge(descriptor, index, std::move(ending));
    result.seconds = seconds;
    append_locked(kEnd, encode(result));
  }

 private:
  void append_locked(Record type, std::string_view payload) {
    const std::size_t size = 1 + 8 + payload.size();
    if (size > kChannelBytes - used_) {
      lost_ += size;
      store_number(base_ + kLostAt, lost_);
      return;
    }
    char* at = base_ + used_;
    *at = type;
    store_number(at + 1, payload.size());
    std::memcpy(at + 9, payload.data(), payload.size());
    used_ += size;
    store_number(base_ + kCommittedAt, used_);
  }

  std::mutex mutex_;
  char* base_ = nullptr;
  std::size_t used_ = 0;
  std::uint64_t lost_ = 0;
  bool ended_ = false;
  std::vector<Failure> strays_;
};

Journal& journal() {
  static Journal* const instance = new Journal;
  return *instance;
}

void note_in_journal(const Failure& failure, bool stray) {
  journal().note(failure, stray);
}

// What the parent reads back once the child is gone.
struct Readings {
  std::vector<Failure> recorded;  // before the case returned, in order
  std::optional<CaseResult> end;
  std::vector<Failure> late;  // on other threads after the case returned
  std::uint64_t lost = 0;
};

Readings read_channel(int fd) {
  Readings readings;
  std::string bytes(kHeaderBytes, '\0');
  if (::pread(fd, bytes.data(), kHeaderBytes, 0) != static_cast<ssize_t>(kHeaderBytes)) {
    return readings;
  }
  const std::uint64_t committed = load_number(std::string_view(bytes).substr(kCommittedAt));
  readings.lost = load_number(std::string_view(bytes).substr(kLostAt));
  if (committed <= kHeaderBytes || committed > kChannelBytes) return readings;
  bytes.resize(static_cast<std::size_t>(committed));
  for (std::size_t done = kHeaderBytes; done < bytes.size();) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      bytes.resize(done);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A record the child could not finish is not counted as committed; one
  // that does not parse ends the reading, keeping what came before it.
  Reader in(std::string_view(bytes).substr(kHeaderBytes));
  while (!in.at_end()) {
    char type = 0;
    std::string_view payload;
    if (!in.character(type) || !in.bytes(payload)) break;
    if (type == kEnd) {
      CaseResult result;
      if (!decode(payload, result)) break;
      readings.end = std::move(result);
      continue;
    }
    Reader record(payload);
    Failure failure;
    if ((type != kFailure && type != kStray) || !read_failure(record, failure)) break;
    if (readings.end) {
      if (type == kStray) readings.late.push_back(std::move(failure));
    } else {
      readings.recorded.push_back(std::move(failure));
    }
  }
  return readings;
}

std::string signal_text(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation ? "SIG" + std::string(abbreviation) : "signal " + std::to_string(signal);
}

CaseResult failed(std::size_t index, FailureKind kind, std::string message) {
  CaseResult result;
  result.index = index;
  result.outcome = Outcome::Failed;
  result.failure = kind;
  result.failures.push_back({std::move(message), std::nullopt});
  return result;
}

// Waits for the child to end, without reaping it, so that its process id
// and group stay its own meanwhile; false at the deadline.
bool wait_for_end(pid_t pid, int pidfd, std::optional<Clock::time_point> deadline) {
  while (true) {
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return false;
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 60'000));
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      const int ready = ::poll(&p, 1, wait_ms);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) break;  // waits below instead
      continue;
    }
    break;
  }
  // Without a process descriptor: look, then wait a little, until the deadline.
  while (true) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    if (deadline && Clock::now() >= *deadline) return false;
    ::poll(nullptr, 0, 5);
  }
}

CaseResult crashed(const CaseDescriptor& descriptor, std::size_t index, Readings& readings,
                   int status) {
  std::string how;
  if (WIFSIGNALED(status)) {
    how = "the case's process was killed by " + signal_text(WTERMSIG(status));
  } else {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    how = "the case ended its process with status " + std::to_string(code) +
          " before the case returned";
  }
  Ending ending;
  ending.failures = std::move(readings.recorded);
  ending.kind = FailureKind::Crash;
  ending.failures.push_back({std::move(how), std::nullopt});
  return judge(descriptor, index, std::move(ending));
}

// The child's result once it is gone: what the case said, and anything that
// happened to its process after it returned.
CaseResult result_of(const CaseDescriptor& descriptor, std::size_t index, Readings readings,
                     int status) {
  if (!readings.end) return crashed(descriptor, index, readings, status);
  CaseResult result = std::move(*readings.end);
  result.index = index;
  std::vector<Failure> after = std::move(readings.late);
  const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!clean) {
    after.push_back(
        {WIFSIGNALED(status)
             ? "after the case returned, its process was killed by " + signal_text(WTERMSIG(status))
             : "after the case returned, its process ended with status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1),
         std::nullopt});
  }
  if (after.empty()) return result;
  if (result.outcome != Outcome::Failed) {
    result.outcome = Outcome::Failed;
    result.failure = clean ? FailureKind::Check : FailureKind::Crash;
    result.failures.clear();
  }
  for (auto& failure : after) result.failures.push_back(std::move(failure));
  return result;
}

}  // namespace

CaseResult run_isolated(const CaseDescriptor& descriptor, std::size_t index,
                        const std::optional<std::string>& registry_entry,
                        const IsolationSettings& settings, std::atomic<pid_t>& child) {
  if (descriptor.compile_fail || descriptor.compile_only) return execute(descriptor, index);
  const auto start = Clock::now();
  const int channel = ::memfd_create("harness-result", MFD_CLOEXEC);
  if (channel < 0 || ::ftruncate(channel, static_cast<off_t>(kChannelBytes)) != 0 ||
      ::pwrite(channel, kMagic.data(), kMagic.size(), 0) != static_cast<ssize_t>(kMagic.size())) {
    const int error = errno;
    if (channel >= 0) ::close(channel);
    return failed(
        index, FailureKind::Crash,
        std::string("could not make the channel for the case's result: ") + std::strerror(error));
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, channel, kResultDescriptor);
  // The run blocks SIGINT and SIGTERM on every thread; the child takes them
  // as usual. It leads a process group of its own, which ends with it.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> arguments = {settings.program_name, "--isolated-case",
                                        std::to_string(index)};
  if (registry_entry) {
    arguments.emplace_back(kRegistryEntryOption);
    arguments.push_back(*registry_entry);
  }
  for (const auto& subcase : settings.subcases) arguments.push_back("--subcase=" + subcase);
  if (settings.exact) arguments.emplace_back("--exact");
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ::close(channel);
    return failed(index, FailureKind::Crash,
                  std::string("could not start the case's process: ") + std::strerror(spawned));
  }
  child = pid;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

  std::optional<Clock::time_point> deadline;
  if (settings.timeout_seconds) {
    deadline = start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(*settings.timeout_seconds));
  }
  // The deadline holds until the child has ended, whatever it did with its
  // descriptors; whatever it started goes with it.
  const bool in_time = wait_for_end(pid, pidfd, deadline);
  if (!in_time) ::kill(-pid, SIGKILL);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  ::kill(-pid, SIGKILL);
  child = 0;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (pidfd >= 0) ::close(pidfd);
  Readings readings = read_channel(channel);
  ::close(channel);

  CaseResult result;
  if (!in_time) {
    result = failed(index, FailureKind::Timeout,
                    "timed out after " + seconds_text(*settings.timeout_seconds) + " s");
  } else {
    const std::uint64_t lost = readings.lost;
    result = result_of(descriptor, index, std::move(readings), status);
    if (lost > 0) {
      result.outcome = Outcome::Failed;
      result.failures.push_back({std::to_string(lost) +
                                     " bytes of the case's result did not fit in its channel of " +
                                     std::to_string(kChannelBytes >> 20) + " MiB and were lost",
                                 std::nullopt});
    }
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

int run_as_isolated_child(std::span<const CaseDescriptor> cases, std::size_t index) {
  Journal& channel = journal();
  if (!channel.open()) {
    std::fputs(
        "error: --isolated-case runs a case for a run with --isolate, which gives it the "
        "channel for its result\n",
        stderr);
    return kFailureStatus;
  }
  const CaseDescriptor* descriptor = isolated_registered_case();
  if (!descriptor && index < cases.size()) descriptor = &cases[index];
  if (!descriptor) return kFailureStatus;
  set_failure_observer(&note_in_journal);
  watch_uncaught_check_failures();
  const auto start = Clock::now();
  Ending ending = call_case(*descriptor);
  channel.finish(*descriptor, index, std::move(ending),
                 std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

}  // namespace vennastrel::harness
