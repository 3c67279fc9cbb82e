// The cases' scratch directory.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "vennastrel/harness/harness.hpp"

namespace vennastrel::harness {
namespace {

// The directory the harness made, removed at exit by the process that made
// it: a child forked after it was made leaves it to its parent.
struct MadeDirectory {
  std::string path;
  pid_t owner = 0;
};

MadeDirectory& made_directory() {
  static MadeDirectory made;
  return made;
}

void remove_made_directory() {
  const auto& made = made_directory();
  if (made.path.empty() || made.owner != ::getpid()) return;
  std::error_code ignored;
  std::filesystem::remove_all(made.path, ignored);
}

std::string make_directory() {
  if (const char* given = std::getenv("TEST_TMPDIR"); given && *given) return given;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/harness-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    const int e = errno;
    fail("could not make a temporary directory like " + pattern + ": " + std::strerror(e));
  }
  auto& made = made_directory();
  made.path = pattern;
  made.owner = ::getpid();
  std::atexit(remove_made_directory);
  return pattern;
}

}  // namespace

const char* temp_dir() {
  // Made once, on first use, whichever thread asks first; a failed attempt
  // is tried again by the next call.
  static const std::string path = make_directory();
  return path.c_str();
}

}  // namespace vennastrel::harness
