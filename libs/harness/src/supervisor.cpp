#include "supervisor.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "vennastrel/harness/runner.hpp"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace vennastrel::harness {
namespace {

bool traced() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[8192];
  std::size_t size = 0;
  for (ssize_t n; size < sizeof buffer - 1 &&
                  (n = ::read(fd, buffer + size, sizeof buffer - 1 - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const std::string_view status(buffer, size);
  constexpr std::string_view kTracer = "\nTracerPid:";
  const auto at = status.find(kTracer);
  if (at == std::string_view::npos) return false;
  return std::atol(std::string(status.substr(at + kTracer.size(), 16)).c_str()) != 0;
}

bool under_valgrind() {
#ifdef RUNNING_ON_VALGRIND
  if (RUNNING_ON_VALGRIND) return true;
#endif
  // Valgrind preloads its own libraries into the program it runs.
  const char* preload = std::getenv("LD_PRELOAD");
  return preload && std::strstr(preload, "vgpreload") != nullptr;
}

}  // namespace

sigset_t watched_signals() {
  sigset_t watched;
  ::sigemptyset(&watched);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      ::sigaddset(&watched, signal);
    }
  }
  return watched;
}

bool run_alone_by_nature() {
  return under_valgrind() || traced();
}

std::optional<Fork> fork_supervised() {
  Fork fork;
  const sigset_t watched = watched_signals();
  sigset_t blocked = watched;
  ::sigaddset(&blocked, SIGCHLD);
  if (::pthread_sigmask(SIG_BLOCK, &blocked, &fork.before) != 0) return std::nullopt;
  // A child that is reaped unasked could not be waited for.
  struct sigaction child_action {};
  ::sigaction(SIGCHLD, nullptr, &child_action);
  const bool reaped_unasked =
      child_action.sa_handler == SIG_IGN || (child_action.sa_flags & SA_NOCLDWAIT) != 0;
  if (reaped_unasked) {
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &usual, nullptr);
  }
  const auto undo = [&] {
    if (reaped_unasked) ::sigaction(SIGCHLD, &child_action, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &fork.before, nullptr);
  };
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    undo();
    return std::nullopt;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    undo();
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[1]);
    // Should the parent be killed, nothing would finish the reports, and a
    // child left running would hold the run's output open for ever.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) std::_Exit(kFailureStatus);
    if (reaped_unasked) ::sigaction(SIGCHLD, &child_action, nullptr);
    // The watched signals stay blocked: the child takes them from the relay.
    sigset_t mask = fork.before;
    for (const int signal : {SIGINT, SIGTERM}) {
      if (::sigismember(&watched, signal) == 1) ::sigaddset(&mask, signal);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    fork.relay = fds[0];
    return fork;
  }
  ::close(fds[0]);
  fork.child = pid;
  fork.relay = fds[1];
  return fork;
}

ProcessEnd supervise(const Fork& fork) {
  sigset_t waited = watched_signals();
  ::sigaddset(&waited, SIGCHLD);
  int status = 0;
  while (true) {
    siginfo_t info;
    const int signal = ::sigwaitinfo(&waited, &info);
    if (signal == SIGCHLD || signal < 0) {
      const pid_t ended = ::waitpid(fork.child, &status, signal < 0 ? 0 : WNOHANG);
      if (ended == fork.child) break;
      if (ended < 0 && errno != EINTR) {
        status = kFailureStatus << 8;  // nothing left to wait for
        break;
      }
      continue;
    }
    // Each signal the parent takes reaches the child once, whoever it was
    // sent to: a terminal signals both, `kill` only the one it names.
    const auto byte = static_cast<unsigned char>(signal);
    while (::write(fork.relay, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  ::close(fork.relay);
  return ProcessEnd::of_wait_status(status);
}

}  // namespace vennastrel::harness
