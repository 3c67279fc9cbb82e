// The self-test executable: hands the registry to the harness, which reads
// the command line, runs the cases and ends the process on failure.
#include "self_tests.hpp"
#include "vennastrel/harness/runner.hpp"

namespace harness = vennastrel::harness;

int main(int argc, char** argv) {
  const auto cases = tests::registry();
  harness::test_main(argc, argv, cases.data(), cases.size());
  return 0;
}
