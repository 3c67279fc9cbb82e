#include "isolate.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "options.hpp"
#include "report.hpp"
#include "vennastrel/harness/runner.hpp"

extern char** environ;

namespace harness {
namespace {

// The descriptor the child writes its result to.
constexpr int kResultDescriptor = 3;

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
    std::uint64_t size = 0;
    if (!number(size) || size > bytes_.size()) return false;
    value.assign(bytes_.substr(0, static_cast<std::size_t>(size)));
    bytes_.remove_prefix(static_cast<std::size_t>(size));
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

std::string encode(const CaseResult& result) {
  std::string out = "harness-result";
  put_number(out, static_cast<std::uint64_t>(result.outcome));
  put_number(out, static_cast<std::uint64_t>(result.failure));
  put_text(out, result.message);
  put_number(out, result.failures.size());
  for (const auto& failure : result.failures) {
    put_text(out, failure.message);
    put_number(out, failure.where ? 1 : 0);
    if (failure.where) {
      put_text(out, failure.where->file);
      put_number(out, failure.where->line);
      put_number(out, failure.where->column);
    }
  }
  return out;
}

bool decode(std::string_view bytes, CaseResult& result) {
  constexpr std::string_view kMagic = "harness-result";
  if (!bytes.starts_with(kMagic)) return false;
  Reader in(bytes.substr(kMagic.size()));
  std::uint64_t outcome = 0, failure = 0, count = 0;
  if (!in.number(outcome) || !in.number(failure) || !in.text(result.message) || !in.number(count) ||
      outcome > 3 || failure > 3 || count > bytes.size()) {
    return false;
  }
  result.outcome = static_cast<Outcome>(outcome);
  result.failure = static_cast<FailureKind>(failure);
  for (std::uint64_t i = 0; i < count; ++i) {
    Failure f;
    std::uint64_t has_where = 0;
    if (!in.text(f.message) || !in.number(has_where)) return false;
    if (has_where) {
      std::string file;
      std::uint64_t line = 0, column = 0;
      if (!in.text(file) || !in.number(line) || !in.number(column)) return false;
      f.where = SourceLocation{stored_file_name(file), static_cast<std::uint32_t>(line),
                               static_cast<std::uint32_t>(column)};
    }
    result.failures.push_back(std::move(f));
  }
  return in.at_end();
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

// Reads the child's result until it closes the pipe or the deadline passes;
// false at the deadline.
bool read_until(int fd, std::optional<Clock::time_point> deadline, std::string& bytes) {
  char buffer[4096];
  while (true) {
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return false;
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 60'000));
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;  // the loop checks the deadline
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

CaseResult run_isolated(const CaseDescriptor& descriptor, std::size_t index,
                        const IsolationSettings& settings, std::atomic<pid_t>& child) {
  if (descriptor.compile_fail || descriptor.compile_only) return execute(descriptor, index);
  const auto start = Clock::now();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return failed(
        index, FailureKind::Crash,
        std::string("could not make a pipe for the case's process: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], kResultDescriptor);
  // The run blocks SIGINT and SIGTERM on every thread; the child takes them as usual.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  const std::string position = std::to_string(index);
  std::vector<std::string> arguments = {settings.program_name, "--isolated-case", position};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return failed(index, FailureKind::Crash,
                  std::string("could not start the case's process: ") + std::strerror(spawned));
  }
  child = pid;

  std::optional<Clock::time_point> deadline;
  if (settings.timeout_seconds) {
    deadline = start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(*settings.timeout_seconds));
  }
  std::string bytes;
  const bool in_time = read_until(fds[0], deadline, bytes);
  ::close(fds[0]);
  if (!in_time) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  child = 0;

  CaseResult result;
  result.index = index;
  if (!in_time) {
    result = failed(index, FailureKind::Timeout,
                    "timed out after " + seconds_text(*settings.timeout_seconds) + " s");
  } else if (!decode(bytes, result)) {
    if (WIFSIGNALED(status)) {
      result = failed(index, FailureKind::Crash,
                      "the case's process was killed by " + signal_text(WTERMSIG(status)));
    } else {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      result = failed(index, FailureKind::Crash,
                      "the case ended its process with status " + std::to_string(code) +
                          " before the case returned");
    }
  } else {
    result.index = index;
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

int run_as_isolated_child(std::span<const CaseDescriptor> cases, std::size_t index) {
  if (index >= cases.size() || ::fcntl(kResultDescriptor, F_GETFD) < 0) return kFailureStatus;
  const std::string bytes = encode(execute(cases[index], index));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(kResultDescriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kFailureStatus;
    written += static_cast<std::size_t>(n);
  }
  ::close(kResultDescriptor);
  return 0;
}

}  // namespace harness
