// A table with a row whose label is empty, which the registry refuses: the
// run stops with an error before any case runs.
#include <string_view>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace {

struct Labelled {
  std::string_view label;
};
constexpr Labelled kRows[] = {{"first"}, {""}};

}  // namespace

HARNESS_TABLE(labels, row, kRows, row) {
  HARNESS_CHECK(row.label.size() < 100u);
}
