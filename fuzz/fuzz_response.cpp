// Response files through a declaration that takes them. The bytes split at NUL
// into parts: the first holds the command line, one element a line after the
// program path; each further part, up to ten, is the file "a", "b" and so on,
// written as it is into a folder of the target's own, its working directory.
// The expansion is compared with a model of its own written here, and the
// parse must stop at every loop and too deep a nesting with the file named.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.hpp"
#include "vennastrel/cli/cli.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;

namespace {

constexpr std::size_t kMaxFiles = 10;
// Lines in all parts together. A file inside a file multiplies what it
// expands to, and no file can be on a chain twice: 24 lines expand to at most
// 3^8 elements, which keeps every input quick and far below the expansion's
// limits on arguments and bytes, which the model therefore leaves out. They
// can open more files than may be opened, as the model says.
constexpr std::size_t kMaxLines = 24;

std::string file_name(std::size_t index) {
  return std::string(1, static_cast<char>('a' + index));
}

// The target's folder, made once and removed at exit.
const std::string& own_folder() {
  static const std::string made = [] {
    const char* base = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): one thread
    std::string folder = std::string(base && *base ? base : "/tmp") + "/fuzz_response_XXXXXX";
    FUZZ_REQUIRE(::mkdtemp(folder.data()) != nullptr);
    static const std::string removed = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return folder;
  }();
  return made;
}

// The working directory is the target's folder while it lives: libFuzzer
// reads its own inputs by relative paths between the calls.
class InOwnFolder {
 public:
  InOwnFolder() : before_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    FUZZ_REQUIRE(before_ >= 0 && ::chdir(own_folder().c_str()) == 0);
  }
  ~InOwnFolder() {
    const int back = ::fchdir(before_);
    ::close(before_);
    FUZZ_REQUIRE(back == 0);
  }
  InOwnFolder(const InOwnFolder&) = delete;
  InOwnFolder& operator=(const InOwnFolder&) = delete;

 private:
  int before_;
};

void write_file(const std::string& name, std::string_view content) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_REQUIRE(fd >= 0);
  std::size_t written = 0;
  while (written < content.size()) {
    const auto n = ::write(fd, content.data() + written, content.size() - written);
    FUZZ_REQUIRE(n > 0);
    written += static_cast<std::size_t>(n);
  }
  FUZZ_REQUIRE(::close(fd) == 0);
}

std::vector<std::string_view> split(std::string_view bytes, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto end = bytes.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(bytes.substr(start));
      return parts;
    }
    parts.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
}

// The target's files are known by name: "./" before a name changes nothing.
std::optional<std::size_t> file_named(std::string_view path, std::size_t files) {
  while (path.starts_with("./")) path.remove_prefix(2);
  if (path.size() == 1 && path[0] >= 'a' && static_cast<std::size_t>(path[0] - 'a') < files) {
    return static_cast<std::size_t>(path[0] - 'a');
  }
  return std::nullopt;
}

// Names outside the folder would reach files the target did not write.
bool stays_in_folder(std::string_view path) {
  while (path.starts_with("./")) path.remove_prefix(2);
  return path.find('/') == std::string_view::npos;
}

struct Outcome {
  std::vector<std::string> elements;
  std::optional<cli::ErrorKind> kind;
  std::string file, named_in;
};

class Model {
 public:
  explicit Model(const std::vector<std::string_view>& files) : files_(files) {}

  // Whether it stopped.
  bool take(std::string_view element, std::string_view named_in) {
    if (!after_dashes_ && element.size() >= 2 && element[0] == '@') {
      return open(element.substr(1), named_in);
    }
    if (element == "--") after_dashes_ = true;
    outcome_.elements.emplace_back(element);
    return false;
  }
  // The program path: never a response file.
  void keep(std::string_view element) { outcome_.elements.emplace_back(element); }
  Outcome& outcome() { return outcome_; }

 private:
  bool fail(cli::ErrorKind kind, std::string_view file, std::string_view named_in) {
    outcome_.kind = kind;
    outcome_.file = file;
    outcome_.named_in = named_in;
    return true;
  }

  // One level too deep is too deep whatever the line names, a file, none or
  // the folder; then each file opened counts, one that fails to open too.
  bool open(std::string_view path, std::string_view named_in) {
    if (chain_.size() == cli::kMaxResponseFileDepth) {
      return fail(cli::ErrorKind::ResponseFileTooDeep, path, named_in);
    }
    if (opened_ == cli::kMaxResponseFiles) {
      return fail(cli::ErrorKind::ResponseFileTooLarge, path, named_in);
    }
    ++opened_;
    const auto index = file_named(path, files_.size());
    if (!index) return fail(cli::ErrorKind::ResponseFileUnreadable, path, named_in);
    if (std::count(chain_.begin(), chain_.end(), *index) > 0) {
      return fail(cli::ErrorKind::ResponseFileLoop, path, named_in);
    }
    chain_.push_back(*index);
    auto content = files_[*index];
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);  // a byte order mark
    auto lines = split(content, '\n');
    if (lines.back().empty()) lines.pop_back();  // after the last line feed: no line
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto line = lines[i];
      const bool ended = i + 1 < lines.size() || content.ends_with('\n');
      if (ended && line.ends_with('\r')) line.remove_suffix(1);
      if (take(line, path)) return true;
    }
    chain_.pop_back();
    return false;
  }

  const std::vector<std::string_view>& files_;
  std::vector<std::size_t> chain_;
  std::size_t opened_ = 0;
  bool after_dashes_ = false;
  Outcome outcome_;
};

cli::Command declaration() {
  cli::Command command("resp");
  command.response_files()
      .arg(cli::Arg("verbose").short_name(U'v').action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("opt").long_name("opt").num_values(cli::between(1, 2)))
      .arg(cli::Arg("values").num_values(cli::at_least(0)).action(cli::ArgAction::Append));
  command.freeze();
  return command;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parts = split(bytes, '\0');
  if (parts.size() > kMaxFiles + 1) return 0;
  const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  if (lines + parts.size() > kMaxLines) return 0;
  const std::vector<std::string_view> files(parts.begin() + 1, parts.end());
  std::vector<std::string> elements{"resp"};
  for (const auto line : split(parts.front(), '\n')) elements.emplace_back(line);
  for (const auto& part : parts) {
    for (const auto line : split(part, '\n')) {
      if (line.starts_with('@') && !stays_in_folder(line.substr(1))) return 0;
    }
  }

  const InOwnFolder inside;
  for (std::size_t i = 0; i < kMaxFiles; ++i) {
    if (i < files.size()) {
      write_file(file_name(i), files[i]);
    } else {
      ::unlink(file_name(i).c_str());
    }
  }

  Model model(files);
  model.keep(elements.front());
  for (std::size_t i = 1; i < elements.size(); ++i) {
    if (model.take(elements[i], {})) break;
  }
  const auto& expected = model.outcome();

  auto expanded = cli::expand_response_files(elements);
  if (!expected.kind) {
    FUZZ_REQUIRE(expanded.has_value());
    FUZZ_REQUIRE(*expanded == expected.elements);
  } else {
    FUZZ_REQUIRE(!expanded.has_value());
    const auto& error = expanded.error();
    FUZZ_REQUIRE(error.kind() == *expected.kind);
    // Each kind names the file and the file whose line named it.
    const auto paths = [&]() -> std::pair<std::string, std::string> {
      if (const auto* f = error.facts<cli::ResponseFileUnreadable>()) return {f->file, f->named_in};
      if (const auto* f = error.facts<cli::ResponseFileLoop>()) return {f->file, f->named_in};
      if (const auto* f = error.facts<cli::ResponseFileTooDeep>()) return {f->file, f->named_in};
      if (const auto* f = error.facts<cli::ResponseFileTooLarge>()) return {f->file, f->named_in};
      return {};
    }();
    FUZZ_REQUIRE(paths.first == diagnostic::utf8::to_valid_lossy(expected.file));
    FUZZ_REQUIRE(paths.second == diagnostic::utf8::to_valid_lossy(expected.named_in));
  }

  static const cli::Command command = declaration();
  auto parsed = command.try_parse(elements);
  if (parsed) {
    FUZZ_REQUIRE(!expected.kind);
    return 0;
  }
  const auto rendered = cli::error_text(parsed.error(), command);
  FUZZ_REQUIRE(diagnostic::utf8::is_valid(rendered.ansi()));
  FUZZ_REQUIRE(rendered.plain().find('\x1b') == std::string::npos);
  if (expected.kind) {
    FUZZ_REQUIRE(parsed.error().kind() == *expected.kind);
    const auto& plain = rendered.plain();
    FUZZ_REQUIRE(plain.starts_with("error: "));
    FUZZ_REQUIRE(plain.find(diagnostic::quote_shortened(
                     diagnostic::utf8::to_valid_lossy(expected.file))) != std::string::npos);
    FUZZ_REQUIRE(
        plain.ends_with("\n\nUsage: resp [OPTIONS] [values]...\n\n"
                        "For more information, try '--help'.\n"));
  }
  return 0;
}
