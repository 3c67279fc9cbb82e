#include "vennastrel/cli/response_file.hpp"

#include "vennastrel/cli/command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

bool is_reference(std::string_view element) {
  return element.size() > 1 && element.front() == '@';
}

struct FileIdentity {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole file, or as much of it as goes past `limit` by a byte; 0, or
// the errno of the call that failed.
int read_all(int fd, std::size_t size_hint, std::size_t limit, std::string& content) {
  // Doubling the room keeps a large file linear, whatever the size stat said.
  content.resize(std::min(std::max<std::size_t>(size_hint + 1, 4096), limit + 1));
  std::size_t filled = 0;
  while (filled <= limit) {
    if (filled == content.size()) content.resize(std::min(content.size() * 2, limit + 1));
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return 0;
}

// Editors on some systems begin a UTF-8 file with the encoded U+FEFF, which
// no one means as the start of the first argument.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class Expander {
 public:
  explicit Expander(std::size_t size_hint) { out_.reserve(size_hint); }

  // Takes one element of the command line; whether the expansion stops.
  bool argument(std::string_view element) {
    if (!trailing_ && is_reference(element)) {
      last_named_ = element.substr(1);
      return include(last_named_, {});
    }
    add(element);
    // The command line's own arguments count too: those after the last file it
    // names take the list past the limit as well as a file's would.
    if (arguments_ > kMaxResponseFileArguments && !last_named_.empty()) {
      return too_large(last_named_, {}, Limit::Arguments);
    }
    return false;
  }

  // The program path: never expanded, nor counted.
  void keep(std::string_view element) { out_.emplace_back(element); }

  std::vector<std::string> take() { return std::move(out_); }
  Error take_error() { return std::move(*error_); }

 private:
  using Limit = ResponseFileLimit;

  void add(std::string_view element) {
    if (element == "--") trailing_ = true;
    out_.emplace_back(element);
    ++arguments_;
  }

  bool stop(Error error) {
    error_ = std::move(error);
    return true;
  }

  bool unreadable(std::string_view path, std::string_view named_in, int error) {
    return stop(Error(ResponseFileUnreadable{valid(path), valid(named_in), std::strerror(error)}));
  }

  bool too_large(std::string_view path, std::string_view named_in, Limit limit) {
    return stop(Error(ResponseFileTooLarge{valid(path), valid(named_in), limit}));
  }

  // Paths are shown as texts: ill-formed bytes replaced.
  static std::string valid(std::string_view path) { return diagnostic::utf8::to_valid_lossy(path); }

  bool include(std::string_view path, std::string_view named_in) {
    // Arguments of the command line before its first file can only have gone past here.
    if (arguments_ > kMaxResponseFileArguments) return too_large(path, named_in, Limit::Arguments);
    // Whatever the line names, it is one file too deep: nothing is opened to say so.
    if (open_.size() >= kMaxResponseFileDepth) {
      return stop(Error(ResponseFileTooDeep{valid(path), valid(named_in)}));
    }
    // Every file opened costs its system calls, an empty one too: files that
    // name empty files many times would take minutes without adding a byte.
    if (files_opened_ >= kMaxResponseFiles) return too_large(path, named_in, Limit::Files);
    ++files_opened_;
    // The system would read the path only up to a NUL byte: another file than the one written.
    if (path.find('\0') != std::string_view::npos) return unreadable(path, named_in, EINVAL);
    const std::string terminated(path);
    Descriptor file(::open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return unreadable(path, named_in, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return unreadable(path, named_in, errno);
    const FileIdentity identity{status.st_dev, status.st_ino};
    if (std::find(open_.begin(), open_.end(), identity) != open_.end()) {
      return stop(Error(ResponseFileLoop{valid(path), valid(named_in)}));
    }
    const auto size = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    if (size > bytes_left_) return too_large(path, named_in, Limit::Bytes);
    std::string content;
    if (const int error = read_all(file.get(), size, bytes_left_, content)) {
      return unreadable(path, named_in, error);
    }
    if (content.size() > bytes_left_) return too_large(path, named_in, Limit::Bytes);
    bytes_left_ -= content.size();
    open_.push_back(identity);
    std::string_view text = content;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    for (std::size_t start = 0; start < text.size();) {
      auto end = text.find('\n', start);
      const bool has_ending = end != std::string_view::npos;
      if (!has_ending) end = text.size();
      auto line = text.substr(start, end - start);
      if (has_ending && line.ends_with('\r')) line.remove_suffix(1);
      if (!trailing_ && is_reference(line)) {
        if (include(line.substr(1), path)) return true;
      } else {
        add(line);
        if (arguments_ > kMaxResponseFileArguments) {
          return too_large(path, named_in, Limit::Arguments);
        }
      }
      start = has_ending ? end + 1 : end;
    }
    open_.pop_back();
    return false;
  }

  std::vector<std::string> out_;
  std::vector<FileIdentity> open_;  // the files being read, the outermost first
  bool trailing_ = false;           // after a lone "--"
  std::size_t arguments_ = 0;       // in the list after the program path
  std::size_t files_opened_ = 0;
  std::size_t bytes_left_ = kMaxResponseFileBytes;
  std::string_view last_named_;  // the last file the command line named
  std::optional<Error> error_;
};

}  // namespace

bool names_response_file(std::span<const std::string> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") return false;
    if (is_reference(arguments[i])) return true;
  }
  return false;
}

fallible::Result<std::vector<std::string>, Error> expand_response_files(
    std::span<const std::string> arguments) {
  Expander expander(arguments.size());
  if (!arguments.empty()) expander.keep(arguments.front());
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (expander.argument(arguments[i])) return fallible::fail(expander.take_error());
  }
  return expander.take();
}

// The expanded list names no response file before its first "--": its parse is the plain one.
fallible::Result<Matches, Error> Command::try_parse_expanded(std::span<const std::string> arguments,
                                                             const Environment& environment) const {
  auto expanded = expand_response_files(arguments);
  if (expanded) return try_parse(*expanded, environment);
  const std::string program =
      arguments.empty() ? std::string() : program_name_of(arguments.front());
  return fallible::fail(std::move(expanded).error().found_in(program, {}));
}

}  // namespace vennastrel::cli
