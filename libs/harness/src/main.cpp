// The entry of a test executable whose cases register themselves.
#include "vennastrel/harness/registry.hpp"
#include "vennastrel/harness/runner.hpp"

int main(int argc, char** argv) {
  vennastrel::harness::test_main(argc, argv, vennastrel::harness::registered_cases());
  return 0;
}
