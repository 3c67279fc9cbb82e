// Runs a sample executable as a process of its own, for the tests of what a
// whole process does: its streams, its status, its signals.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace harness_test {

// A failure bound for a process to end, never a time it is expected to take.
constexpr auto kProcessDeadline = std::chrono::seconds(60);

struct Process {
  pid_t pid = -1;
  int pidfd = -1;
};

// Starts `program` with `arguments`; `out` and `err` become its standard
// output and error (-1: the test's own). A crash reaches the harness as a
// signal, not as a sanitizer's report.
// With `new_group`, it leads a process group of its own, as a shell's job does.
inline std::optional<Process> start(const std::string& program, std::vector<std::string> arguments,
                                    int out, int err,
                                    const std::vector<std::string>& environment = {},
                                    bool new_group = false) {
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = environment;
  entries.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_abort=0");
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) entries.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (new_group) {
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }
  Process process;
  const int spawned =
      posix_spawn(&process.pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return std::nullopt;
  process.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
  return process;
}

// The process's wait status, or nothing if it has not ended by the deadline
// (it is killed then).
inline std::optional<int> wait_for(const Process& process) {
  pollfd ended{process.pidfd, POLLIN, 0};
  const int ready =
      ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(kProcessDeadline).count()));
  if (ready != 1) ::kill(process.pid, SIGKILL);
  int status = 0;
  ::waitpid(process.pid, &status, 0);
  ::close(process.pidfd);
  if (ready != 1) return std::nullopt;
  return status;
}

// The text of a file the test made.
inline std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

inline std::string contents(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::string text = contents(file);
  std::fclose(file);
  return text;
}

// A whole run of a sample: its status as the shell shows it (128 + N for a
// signal), both streams.
struct Ran {
  int status = -1;  // -1: it did not end by the deadline
  bool signaled = false;
  std::string out;
  std::string err;
};

inline Ran run_process(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Ran ran;
  if (auto process = start(program, arguments, fileno(out), fileno(err), environment)) {
    if (const auto status = wait_for(*process)) {
      ran.signaled = WIFSIGNALED(*status);
      ran.status = ran.signaled ? 128 + WTERMSIG(*status) : WEXITSTATUS(*status);
    }
  }
  ran.out = contents(out);
  ran.err = contents(err);
  std::fclose(out);
  std::fclose(err);
  return ran;
}

}  // namespace harness_test
