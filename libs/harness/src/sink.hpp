// Where a report goes, and the text it keeps until its end.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "vennastrel/fallible/result.hpp"

namespace vennastrel::harness {

// A report's destination, written one event at a time with one system call,
// so that each event is on its way when it happens and nothing waits in a
// buffer for a process that may not live to flush it. A write that fails
// (a closed pipe, a full disk) is recorded, and the sink writes nothing more.
// Pipes and FIFOs are written without blocking, waiting for room in poll()
// alongside `wake`: once `wake` is readable (the run was told to stop) a
// write that cannot go on gives up, so that no reader that stops reading
// holds the run for ever.
class Sink {
 public:
  // The stream's descriptor (its buffer flushed first); a stream without one
  // is written through stdio. Does not own the stream.
  Sink(std::FILE* stream, std::atomic<int>& error, int wake);
  // A descriptor the sink owns and closes.
  Sink(int fd, std::atomic<int>& error, int wake);
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void write(std::string_view text);
  // Records a failure that happened beside the writes, such as one of the kept text.
  void fail(int error);
  int error() const { return error_.load(std::memory_order_relaxed); }
  int fd() const { return fd_; }
  // Closes an owned descriptor: 0, or the first error.
  int close();

 private:
  std::FILE* stream_ = nullptr;  // written through stdio when there is no descriptor
  int fd_ = -1;
  bool owned_ = false;
  bool pollable_ = false;  // written without blocking
  std::atomic<int>& error_;
  int wake_;
};

// What a report failed with, for its message: strerror, but for the ways a
// pipe or a FIFO fails that strerror does not name.
std::string sink_error_text(int error);

// Opens a report's file for writing, created or emptied, without waiting for
// a reader if it is a FIFO: the descriptor, or the errno (ENXIO: no reader).
fallible::Result<int, int> open_report_file(const std::string& path);

// Text a report keeps until its end, in a temporary file of its own that no
// name leads to: memory does not grow with the run, and a supervising process
// that shares the descriptor can finish the report after the run's process
// has ended.
class KeptText {
 public:
  // The errno when no temporary file can be made.
  static fallible::Result<KeptText, int> make();
  KeptText(KeptText&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  KeptText& operator=(KeptText&&) = delete;
  ~KeptText();

  // 0, or the errno of the failed write.
  int append(std::string_view text);
  // Writes everything kept to `sink`; 0, or the errno of the failed read.
  int copy_to(Sink& sink) const;

 private:
  explicit KeptText(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vennastrel::harness
