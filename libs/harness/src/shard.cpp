#include "shard.hpp"

#include "options.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace vennastrel::harness {
namespace {

cli::Bounds<std::size_t> shard_bounds() {
  return {.min = 1, .max = kMaxShards, .unit = {"shard", "shards"}};
}

}  // namespace

fallible::Result<Shard, std::string> parse_shard(std::string_view text) {
  const auto bounds = shard_bounds();
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return fallible::fail(std::string("expected K/N"));
  auto index = cli::parse_integer<std::size_t>(text.substr(0, slash), bounds);
  if (!index) return fallible::fail("in K: " + index.error());
  auto count = cli::parse_integer<std::size_t>(text.substr(slash + 1), bounds);
  if (!count) return fallible::fail("in N: " + count.error());
  if (*index > *count) {
    return fallible::fail("K is beyond N; the shards are 1/" + std::to_string(*count) + " to " +
                          std::to_string(*count) + "/" + std::to_string(*count));
  }
  return Shard{*index, *count};
}

cli::ValueParser shard_parser() {
  return cli::value_parser_from<Shard>(parse_shard);
}

fallible::Result<std::optional<Shard>, cli::Error> shard_from_environment(std::string_view index,
                                                                          std::string_view count) {
  if (index.empty() && count.empty()) return std::optional<Shard>();
  const auto missing = [](const char* set, const char* unset) {
    return fallible::fail(cli::Error::bare(
        cli::ErrorKind::ValueValidation,
        std::string(set) + " is set but " + unset + " is not; a shard needs both"));
  };
  if (count.empty()) return missing(kShardIndexVariable, kTotalShardsVariable);
  if (index.empty()) return missing(kTotalShardsVariable, kShardIndexVariable);
  const std::string text = std::string(index) + "/" + std::string(count);
  auto shard = parse_shard(text);
  if (!shard) {
    return fallible::fail(cli::Error::value_validation(
        std::string(kShardIndexVariable) + "/" + kTotalShardsVariable, text, shard.error()));
  }
  return std::optional<Shard>(*shard);
}

std::vector<std::size_t> shard_of(const std::vector<std::size_t>& selected, const Shard& shard) {
  std::vector<std::size_t> part;
  part.reserve(selected.size() / shard.count + 1);
  for (std::size_t i = shard.index - 1; i < selected.size(); i += shard.count) {
    part.push_back(selected[i]);
  }
  return part;
}

}  // namespace vennastrel::harness
