// Built only by the tests: reading a handle under another type than its own
// must not compile. HANDLE_MISTAKE picks the mistake; without it the same
// code reads the right type and must compile, so that the failing builds
// fail for the mistake and nothing else.
#include <optional>
#include <string>

#include "vennastrel/cli/matches.hpp"

namespace cli = vennastrel::cli;

namespace {

#if HANDLE_MISTAKE == 1
// Reading an int argument's value as text.
using Read = std::string;
using Passed = int;
#elif HANDLE_MISTAKE == 2
// Passing an int argument's handle where a text argument's handle is needed.
using Read = int;
using Passed = std::string;
#else
using Read = int;
using Passed = int;
#endif

std::optional<Passed> read_passed(const cli::Matches& matches,
                                  const cli::ArgHandle<Passed>& handle) {
  return matches.get(handle);
}

}  // namespace

int handle_read(const cli::Matches& matches) {
  const cli::ArgHandle<int> count("count");
  const Read value = *matches.get(count);
  return read_passed(matches, count) && !(value == Read{}) ? 1 : 0;
}
