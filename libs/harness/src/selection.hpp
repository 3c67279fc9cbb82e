// Which cases the filters select, and the warning when they select none.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "options.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

struct Selection {
  std::vector<std::size_t> indices;  // registry order
  std::size_t filtered_out = 0;
};

Selection select(std::span<const CaseDescriptor> cases, const Options& options);

// "no case was selected, ..." naming the filters, and the names that a
// filter matching nothing probably meant.
std::string empty_selection_text(std::span<const CaseDescriptor> cases, const Options& options);

}  // namespace vennastrel::harness
