// Cases for the tests of what a run does with the environment that a test
// runner sets: one that passes, one that ends the process, one that writes in
// the scratch directory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vennastrel/harness/harness.hpp"

namespace harness = vennastrel::harness;

HARNESS_TEST_CASE("passes") {}

HARNESS_TEST_CASE("exits") {
  std::exit(0);
}

HARNESS_TEST_CASE("writes in the scratch directory") {
  const std::string first = harness::temp_dir();
  // The same directory on every call.
  HARNESS_CHECK(first == harness::temp_dir());
  std::FILE* file = std::fopen((first + "/written").c_str(), "w");
  HARNESS_REQUIRE(file != nullptr);
  std::fclose(file);
  std::printf("scratch: %s\n", first.c_str());
}
