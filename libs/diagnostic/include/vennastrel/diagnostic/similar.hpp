// How alike two texts are, by Jaro similarity, and which of several known
// texts a mistyped one most probably meant: the "did you mean" of a
// parser's errors and of a test run's filters.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vennastrel::diagnostic {

// Texts more similar than this are alike enough to be suggested.
inline constexpr double kSimilarityThreshold = 0.7;

// The Jaro similarity of two texts, 0.0 to 1.0, over Unicode scalar values.
double jaro_similarity(std::u32string_view a, std::u32string_view b);
// The same for UTF-8 texts, ill-formed pieces counting as U+FFFD; texts that
// are ASCII are compared without decoding.
double jaro_similarity(std::string_view a, std::string_view b);

// Whether two texts of these lengths (in scalar values) can be more than
// kSimilarityThreshold similar. With m matches, m <= the shorter length s,
// the similarity is at most (1 + 1 + s / l) / 3 for the longer length l,
// which is 0.7 exactly when l = 10 s and below it beyond. At exactly ten
// times, the computed similarity of the best case rounds to just above 0.7,
// so only longer texts are ruled out.
bool may_be_similar(std::size_t a_length, std::size_t b_length);

// The candidates whose similarity to `typed` is above kSimilarityThreshold,
// least similar first; among equally similar ones, candidate order. The best is last.
std::vector<std::string> similar_candidates(std::string_view typed,
                                            std::span<const std::string> candidates);

// Whether the texts are equal but for the case of ASCII letters.
bool equal_but_for_case(std::string_view a, std::string_view b);

// The candidate to suggest for `typed`: with `case_variants`, the first one
// that equals it but for the case of ASCII letters, since a name or value
// typed in the wrong case is the likeliest slip; otherwise the most similar
// one (the last of similar_candidates); none when none is similar.
std::optional<std::string> suggestion_for(std::string_view typed,
                                          std::span<const std::string> candidates,
                                          bool case_variants);

}  // namespace vennastrel::diagnostic
