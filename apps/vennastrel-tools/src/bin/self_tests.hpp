// The registry of the dat2krv front end's self-tests.
#pragma once

#include <span>

#include "vennastrel/harness/case.hpp"

namespace harness = vennastrel::harness;

namespace tests {

std::span<const harness::CaseDescriptor> registry();

}  // namespace tests
