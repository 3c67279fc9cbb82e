#include "vennastrel/cli/detail/similar.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace cli = vennastrel::cli;

namespace {

TEST(Jaro, PublishedValues) {
  EXPECT_NEAR(cli::detail::jaro_similarity(U"MARTHA", U"MARHTA"), 0.944444, 1e-6);
  EXPECT_NEAR(cli::detail::jaro_similarity(U"DIXON", U"DICKSONX"), 0.766667, 1e-6);
  EXPECT_NEAR(cli::detail::jaro_similarity(U"JELLYFISH", U"SMELLYFISH"), 0.896296, 1e-6);
  EXPECT_DOUBLE_EQ(cli::detail::jaro_similarity(U"abc", U"abc"), 1.0);
  EXPECT_DOUBLE_EQ(cli::detail::jaro_similarity(U"abc", U"xyz"), 0.0);
  EXPECT_DOUBLE_EQ(cli::detail::jaro_similarity(U"", U"abc"), 0.0);
  // Scalar values, not bytes: one differing character out of three.
  EXPECT_NEAR(cli::detail::jaro_similarity(U"a\u00e9b", U"aeb"), 0.777778, 1e-6);
}

TEST(SimilarCandidates, KeepsAboveThresholdBestLastTiesInCandidateOrder) {
  const std::vector<std::string> longs{"profile", "boot-landblock", "help", "version"};
  EXPECT_EQ(cli::detail::similar_candidates("profle", longs), std::vector<std::string>{"profile"});
  EXPECT_EQ(cli::detail::similar_candidates("boot", longs),
            std::vector<std::string>{"boot-landblock"});
  EXPECT_TRUE(cli::detail::similar_candidates("bogus", longs).empty());
  EXPECT_TRUE(cli::detail::similar_candidates("", longs).empty());

  const std::vector<std::string> values{"pruned", "full", "micro", "boot"};
  EXPECT_EQ(cli::detail::similar_candidates("fulll", values), std::vector<std::string>{"full"});
  EXPECT_TRUE(cli::detail::similar_candidates("FULL", values).empty());

  // Equal similarity: the later candidate goes after, so it is the suggestion.
  const std::vector<std::string> tied{"abcx", "abcy", "zzzz"};
  EXPECT_EQ(cli::detail::similar_candidates("abc", tied),
            (std::vector<std::string>{"abcx", "abcy"}));
  // Ascending similarity regardless of candidate order.
  const std::vector<std::string> ranked{"abcdef", "abcdxy"};
  EXPECT_EQ(cli::detail::similar_candidates("abcdeg", ranked),
            (std::vector<std::string>{"abcdxy", "abcdef"}));
}

// Similarity above 0.7 needs the longer text at most ten times the shorter.
TEST(SimilarCandidates, TextsOfFarApartLengthsAreNotCompared) {
  for (const std::size_t length : {1u, 2u, 3u, 7u, 40u}) {
    // The best case for the lengths: every scalar of the shorter text matches, in order.
    const std::u32string shorter(length, U'x');
    const std::u32string ten_times = shorter + std::u32string(9 * length, U'y');
    const std::u32string beyond = ten_times + U'y';
    EXPECT_TRUE(cli::detail::may_be_similar(length, ten_times.size())) << length;
    EXPECT_GT(cli::detail::jaro_similarity(shorter, ten_times), 0.7) << length;  // by rounding
    EXPECT_FALSE(cli::detail::may_be_similar(length, beyond.size())) << length;
    EXPECT_FALSE(cli::detail::may_be_similar(beyond.size(), length)) << length;
    EXPECT_LE(cli::detail::jaro_similarity(shorter, beyond), 0.7) << length;
  }
  EXPECT_TRUE(cli::detail::may_be_similar(0, 0));
  EXPECT_FALSE(cli::detail::may_be_similar(0, 1));
  constexpr auto most = std::numeric_limits<std::size_t>::max();
  EXPECT_FALSE(cli::detail::may_be_similar(1, most));
  EXPECT_TRUE(cli::detail::may_be_similar(most / 10, most / 10 * 10));
  EXPECT_FALSE(cli::detail::may_be_similar(most / 10, most / 10 * 10 + 1));

  // The candidates kept are the same as with the comparison.
  const std::vector<std::string> longs{"xyyyyyyyyy", "xyyyyyyyyyy"};
  EXPECT_EQ(cli::detail::similar_candidates("x", longs), std::vector<std::string>{"xyyyyyyyyy"});
  // Lengths count scalar values, not bytes.
  const std::vector<std::string> accented{"\xC3\xA9yyyyyyyyy"};
  EXPECT_EQ(cli::detail::similar_candidates("\xC3\xA9", accented), accented);
}

}  // namespace
