// Splitting the selected cases between several runs, as a CI system runs
// one test job on several machines.
#pragma once

#include <cstddef>
#include <optional>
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

// The environment a CI job sets instead of --shard: K and N of "K/N".
inline constexpr const char* kShardIndexVariable = "HARNESS_SHARD_INDEX";
inline constexpr const char* kTotalShardsVariable = "HARNESS_TOTAL_SHARDS";

// "K/N" read as a shard, or why it is none.
fallible::Result<Shard, std::string> parse_shard(std::string_view text);

// --shard's value parser.
cli::ValueParser shard_parser();

// The shard the environment names, none when neither variable is set (or
// both are empty), or the parser's error when one is missing or wrong.
fallible::Result<std::optional<Shard>, cli::Error> shard_from_environment(std::string_view index,
                                                                          std::string_view count);

// The part of `selected` (in registry order) that the shard runs: every
// N-th case, starting with the K-th. The same selection always splits the
// same way, and the N shards together run every case exactly once.
std::vector<std::size_t> shard_of(const std::vector<std::size_t>& selected, const Shard& shard);

}  // namespace vennastrel::harness
