/*
 * Writes a report's text straight to a descriptor, or through stdio when the stream has none, and
 * keeps the first failure in the shared error so that every later write returns at once. A FIFO
 * behind a stream is opened again through /proc/self/fd with O_NONBLOCK, so a full pipe makes
 * write() wait in poll() on both the pipe and the wake descriptor. KeptText holds text in a
 * temporary file with no name: append() writes at its end, and copy_to() reads it back with
 * pread() from offset 0, which leaves the file's offset where the appends continue.
 */
#include "sink.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vennastrel::harness {

Sink::Sink(std::FILE* stream, std::atomic<int>& error, int wake) : error_(error), wake_(wake) {
  // Flushing before the descriptor is taken puts any text the stream already buffered ahead of
  // what the sink writes.
  std::fflush(stream);
  const int fd = ::fileno(stream);
  if (fd < 0) {
    stream_ = stream;
    return;
  }
  fd_ = fd;
  // A pipe is opened anew, without blocking, for the reports alone: the flag
  // belongs to the opening, and the one the process was given is shared with
  // the shell and with what the cases write.
  struct stat status {};
  // Anything but a FIFO, such as a terminal or a regular file, keeps the process's own descriptor
  // and blocking writes, as does a failed reopen below; pollable_ stays false in both cases.
  if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (own < 0) return;
  fd_ = own;
  owned_ = true;
  pollable_ = true;
}

Sink::Sink(int fd, std::atomic<int>& error, int wake) : fd_(fd), error_(error), wake_(wake) {
  owned_ = true;
  // Pollable only when the caller opened the descriptor without blocking, as open_report_file
  // does; a blocking descriptor never returns EAGAIN, so write() never reaches its poll.
  pollable_ = (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

Sink::~Sink() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void Sink::fail(int error) {
  int none = 0;
  // The exchange succeeds only while the error is still 0, so only the first failure is kept. A
  // zero errno is recorded as EIO, so a failure always leaves a nonzero error.
  error_.compare_exchange_strong(none, error != 0 ? error : EIO, std::memory_order_relaxed);
}

void Sink::write(std::string_view text) {
  if (text.empty() || error() != 0) return;
  if (stream_) {
    // Cleared so that a short fwrite or a failed fflush that sets no errno is recorded as EIO
    // through fail.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream_) == text.size();
    if (std::fflush(stream_) != 0 || !written) fail(errno);
    return;
  }
  while (!text.empty()) {
    // A partial write resumes from where it stopped; a return of 0 with text left falls through to
    // fail as EIO.
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && pollable_) {
      pollfd waits[2] = {{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
      // Without a wake descriptor only the pipe is polled; the timeout of -1 waits until the
      // reader makes room.
      const int ready = ::poll(waits, wake_ >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno != EINTR) {
        fail(errno);
        return;
      }
      if (waits[1].revents != 0) {
        // Told to stop while the reader reads nothing.
        fail(EINTR);
        return;
      }
      continue;
    }
    fail(n < 0 ? errno : EIO);
    return;
  }
}

int Sink::close() {
  if (owned_ && fd_ >= 0) {
    // An EINTR from close is not recorded. fd_ becomes -1 either way, so the destructor does not
    // close it a second time.
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
  }
  return error();
}

std::string sink_error_text(int error) {
  switch (error) {
    case ENXIO:
      return "no process has the FIFO open for reading";
    case EINTR:
      return "the run was stopped while the report waited for its reader";
    default:
      return std::strerror(error);
  }
}

fallible::Result<int, int> open_report_file(const std::string& path) {
  if (path.empty()) return fallible::fail(ENOENT);
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return fallible::fail(errno);
  return fd;
}

fallible::Result<KeptText, int> KeptText::make() {
  const char* variable = std::getenv("TMPDIR");
  const std::string directory = variable && *variable ? variable : "/tmp";
  // O_TMPFILE makes a file no name leads to, freed when its last descriptor closes; where the file
  // system refuses it, open fails and the named fallback runs.
  int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = directory + "/harness-report-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fallible::fail(errno);
    ::unlink(name.c_str());
  }
  return KeptText(fd);
}

KeptText::~KeptText() {
  if (fd_ >= 0) ::close(fd_);
}

int KeptText::append(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return n == 0 ? EIO : errno;
    }
  }
  return 0;
}

int KeptText::copy_to(Sink& sink) const {
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    // Reads at an explicit offset, leaving the descriptor's own offset at the end where append
    // keeps writing.
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    // A failure of the sink is not returned here: it is held in the sink's error, and write()
    // drops every later chunk.
    sink.write(std::string_view(buffer, static_cast<std::size_t>(n)));
    offset += n;
  }
}

}  // namespace vennastrel::harness
