// What the registered sample cases leave behind for the tests to read.
#pragma once

#include <string>
#include <vector>

namespace registered_samples {

// What the fixture and the case saw, in order; cleared by the tests.
std::vector<std::string>& events();

}  // namespace registered_samples
