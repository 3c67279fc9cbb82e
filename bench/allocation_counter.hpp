// Heap allocations of the whole process so far, counted by the replaced
// global operator new of the benchmark binary.
#pragma once

#include <cstddef>

std::size_t allocation_count();
void discount_allocations(std::size_t count);
