/*
 * Defines the consumer's own diagnostic::form, whose fixed text the case checks beside the
 * package's.
 */
#include "own.hpp"
const char* diagnostic::form() {
  return "own diagnostic";
}
