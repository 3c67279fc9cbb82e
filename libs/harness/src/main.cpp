// The entry of a test executable whose cases register themselves.
#include "vennastrel/harness/registry.hpp"
#include "vennastrel/harness/runner.hpp"

int main(int argc, char** argv) {
  harness::test_main(argc, argv, harness::registered_cases());
  return 0;
}
