// How alike two texts are, and which declared text a mistyped one meant.
#include "vennastrel/diagnostic/similar.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

bool near(double actual, double expected) {
  return std::abs(actual - expected) <= 1e-6;
}

using Texts = std::vector<std::string>;

}  // namespace

HARNESS_TEST(jaro, published_values) {
  HARNESS_CHECK(near(diagnostic::jaro_similarity(U"MARTHA", U"MARHTA"), 0.944444));
  HARNESS_CHECK(near(diagnostic::jaro_similarity(U"DIXON", U"DICKSONX"), 0.766667));
  HARNESS_CHECK(near(diagnostic::jaro_similarity(U"JELLYFISH", U"SMELLYFISH"), 0.896296));
  HARNESS_CHECK(diagnostic::jaro_similarity(U"abc", U"abc") == 1.0);
  HARNESS_CHECK(diagnostic::jaro_similarity(U"abc", U"xyz") == 0.0);
  HARNESS_CHECK(diagnostic::jaro_similarity(U"", U"abc") == 0.0);
  // Scalar values, not bytes: one differing character out of three.
  HARNESS_CHECK(near(diagnostic::jaro_similarity(U"a\u00e9b", U"aeb"), 0.777778));
}

HARNESS_TEST(similar_candidates, keeps_above_threshold_best_last_ties_in_candidate_order) {
  const Texts longs{"profile", "boot-landblock", "help", "version"};
  HARNESS_CHECK(diagnostic::similar_candidates("profle", longs) == Texts{"profile"});
  HARNESS_CHECK(diagnostic::similar_candidates("boot", longs) == Texts{"boot-landblock"});
  HARNESS_CHECK(diagnostic::similar_candidates("bogus", longs).empty());
  HARNESS_CHECK(diagnostic::similar_candidates("", longs).empty());

  const Texts values{"pruned", "full", "micro", "boot"};
  HARNESS_CHECK(diagnostic::similar_candidates("fulll", values) == Texts{"full"});
  HARNESS_CHECK(diagnostic::similar_candidates("FULL", values).empty());

  // Equal similarity: the later candidate goes after, so it is the suggestion.
  const Texts tied{"abcx", "abcy", "zzzz"};
  HARNESS_CHECK(diagnostic::similar_candidates("abc", tied) == (Texts{"abcx", "abcy"}));
  // Ascending similarity regardless of candidate order.
  const Texts ranked{"abcdef", "abcdxy"};
  HARNESS_CHECK(diagnostic::similar_candidates("abcdeg", ranked) == (Texts{"abcdxy", "abcdef"}));
}

namespace {
const std::size_t kShorterLengths[] = {1, 2, 3, 7, 40};
}  // namespace

// Similarity above the threshold needs the longer text at most ten times the shorter.
HARNESS_TABLE(similar_candidates, texts_of_far_apart_lengths_are_not_compared, kShorterLengths,
              length) {
  // The best case for the lengths: every scalar of the shorter text matches, in order.
  const std::u32string shorter(length, U'x');
  const std::u32string ten_times = shorter + std::u32string(9 * length, U'y');
  const std::u32string beyond = ten_times + U'y';
  HARNESS_CHECK(diagnostic::may_be_similar(length, ten_times.size()));
  HARNESS_CHECK(diagnostic::jaro_similarity(shorter, ten_times) >
                diagnostic::kSimilarityThreshold);  // by rounding
  HARNESS_CHECK(!diagnostic::may_be_similar(length, beyond.size()));
  HARNESS_CHECK(!diagnostic::may_be_similar(beyond.size(), length));
  HARNESS_CHECK(diagnostic::jaro_similarity(shorter, beyond) <= diagnostic::kSimilarityThreshold);
}

HARNESS_TEST(similar_candidates, lengths_compare_without_overflow_in_scalar_values) {
  HARNESS_CHECK(diagnostic::may_be_similar(0, 0));
  HARNESS_CHECK(!diagnostic::may_be_similar(0, 1));
  constexpr auto most = std::numeric_limits<std::size_t>::max();
  HARNESS_CHECK(!diagnostic::may_be_similar(1, most));
  HARNESS_CHECK(diagnostic::may_be_similar(most / 10, most / 10 * 10));
  HARNESS_CHECK(!diagnostic::may_be_similar(most / 10, most / 10 * 10 + 1));

  // The candidates kept are the same as with the comparison.
  const Texts longs{"xyyyyyyyyy", "xyyyyyyyyyy"};
  HARNESS_CHECK(diagnostic::similar_candidates("x", longs) == Texts{"xyyyyyyyyy"});
  // Lengths count scalar values, not bytes.
  const Texts accented{"\xC3\xA9yyyyyyyyy"};
  HARNESS_CHECK(diagnostic::similar_candidates("\xC3\xA9", accented) == accented);
}
