// Splitting the selected cases between several runs, as a CI system runs
// one test job on several machines.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/cli.hpp"

namespace vennastrel::harness {

// The K-th of N shards, 1 <= K <= N.
struct Shard {
  std::size_t index = 1;
  std::size_t count = 1;
  friend bool operator==(const Shard&, const Shard&) = default;
};

// A pair of variables by which a CI job names its shard instead of --shard:
// the harness's own (K and N of "K/N"), and the pairs other runners set, whose
// index counts from 0. They are read in this order.
struct ShardVariables {
  const char* index;
  const char* count;
  bool from_zero;
};
inline constexpr ShardVariables kHarnessShardVariables{"HARNESS_SHARD_INDEX",
                                                       "HARNESS_TOTAL_SHARDS", false};
inline constexpr ShardVariables kTestShardVariables{"TEST_SHARD_INDEX", "TEST_TOTAL_SHARDS", true};
inline constexpr ShardVariables kGtestShardVariables{"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS",
                                                     true};
inline constexpr const char* kShardIndexVariable = kHarnessShardVariables.index;
inline constexpr const char* kTotalShardsVariable = kHarnessShardVariables.count;

// The values a pair of variables has in the environment; empty: unset.
struct ShardSetting {
  const ShardVariables* variables;
  std::string_view index;
  std::string_view count;
};

// "K/N" read as a shard, or why it is none.
fallible::Result<Shard, std::string> parse_shard(std::string_view text);

// --shard's value parser.
cli::ValueParser shard_parser();

// The shard one pair names, none when neither variable is set (or both
// are empty), or the parser's error when one is missing or wrong.
fallible::Result<std::optional<Shard>, cli::Error> shard_from_environment(
    const ShardSetting& setting);

// The shard the first pair that is set names, none when no pair is set. Every
// pair that is set must be sound and name the same shard: two that disagree
// would run some cases twice and others never, so they are an error.
fallible::Result<std::optional<Shard>, cli::Error> shard_from_environment(
    std::span<const ShardSetting> settings);

// The part of `selected` (in registry order) that the shard runs: every
// N-th case, starting with the K-th. The same selection always splits the
// same way, and the N shards together run every case exactly once.
std::vector<std::size_t> shard_of(const std::vector<std::size_t>& selected, const Shard& shard);

}  // namespace vennastrel::harness
