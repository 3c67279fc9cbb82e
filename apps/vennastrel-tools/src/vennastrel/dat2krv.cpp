#include "vennastrel/dat2krv.hpp"

namespace vennastrel {

std::string diagnostic_form(ArchiveProfile profile) {
  switch (profile) {
    case ArchiveProfile::Pruned:
      return "Pruned";
    case ArchiveProfile::Full:
      return "Full";
    case ArchiveProfile::Micro:
      return "Micro";
    case ArchiveProfile::Boot:
      return "Boot";
  }
  // Only reachable through a cast of a number outside the enumeration.
  return "ArchiveProfile(" + std::to_string(static_cast<unsigned>(profile)) + ")";
}

}  // namespace vennastrel
