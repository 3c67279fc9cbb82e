// "Did you mean" candidates by Jaro similarity.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The Jaro similarity of two texts, 0.0 to 1.0, over Unicode scalar values.
double jaro_similarity(std::u32string_view a, std::u32string_view b);

// The candidates whose similarity to `typed` is above 0.7, least similar
// first; among equally similar ones, candidate order. The best is last.
std::vector<std::string> similar_candidates(std::string_view typed,
                                            std::span<const std::string> candidates);

}  // namespace cli
