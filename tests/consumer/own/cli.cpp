/*
 * Defines the consumer's own cli::banner, returning the fixed text the test case compares against.
 */
#include "own.hpp"
const char* cli::banner() {
  return "own cli";
}
