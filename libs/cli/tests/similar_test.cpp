#include "cli/similar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Jaro, PublishedValues) {
  EXPECT_NEAR(cli::jaro_similarity(U"MARTHA", U"MARHTA"), 0.944444, 1e-6);
  EXPECT_NEAR(cli::jaro_similarity(U"DIXON", U"DICKSONX"), 0.766667, 1e-6);
  EXPECT_NEAR(cli::jaro_similarity(U"JELLYFISH", U"SMELLYFISH"), 0.896296, 1e-6);
  EXPECT_DOUBLE_EQ(cli::jaro_similarity(U"abc", U"abc"), 1.0);
  EXPECT_DOUBLE_EQ(cli::jaro_similarity(U"abc", U"xyz"), 0.0);
  EXPECT_DOUBLE_EQ(cli::jaro_similarity(U"", U"abc"), 0.0);
  // Scalar values, not bytes: one differing character out of three.
  EXPECT_NEAR(cli::jaro_similarity(U"a\u00e9b", U"aeb"), 0.777778, 1e-6);
}

TEST(SimilarCandidates, KeepsAboveThresholdBestLastTiesInCandidateOrder) {
  const std::vector<std::string> longs{"profile", "boot-landblock", "help", "version"};
  EXPECT_EQ(cli::similar_candidates("profle", longs), std::vector<std::string>{"profile"});
  EXPECT_EQ(cli::similar_candidates("boot", longs), std::vector<std::string>{"boot-landblock"});
  EXPECT_TRUE(cli::similar_candidates("bogus", longs).empty());
  EXPECT_TRUE(cli::similar_candidates("", longs).empty());

  const std::vector<std::string> values{"pruned", "full", "micro", "boot"};
  EXPECT_EQ(cli::similar_candidates("fulll", values), std::vector<std::string>{"full"});
  EXPECT_TRUE(cli::similar_candidates("FULL", values).empty());

  // Equal similarity: the later candidate goes after, so it is the suggestion.
  const std::vector<std::string> tied{"abcx", "abcy", "zzzz"};
  EXPECT_EQ(cli::similar_candidates("abc", tied), (std::vector<std::string>{"abcx", "abcy"}));
  // Ascending similarity regardless of candidate order.
  const std::vector<std::string> ranked{"abcdef", "abcdxy"};
  EXPECT_EQ(cli::similar_candidates("abcdeg", ranked),
            (std::vector<std::string>{"abcdxy", "abcdef"}));
}

}  // namespace
