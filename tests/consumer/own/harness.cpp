/*
 * Defines the consumer's own harness::cases, returning 1, which the test case checks for.
 */
#include "own.hpp"
int harness::cases() {
  return 1;
}
