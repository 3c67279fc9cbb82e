/*
 * Parses a shard K/N from --shard's text or from pairs of environment variables, and picks the
 * selected cases that belong to it. parse_shard checks both numbers against one set of bounds. The
 * one-pair shard_from_environment reads a pair either as 1-based through parse_shard or as
 * 0-based, shifted to 1-based. The span overload reconciles several pairs, and shard_of then deals
 * the selection among the shards by position.
 */
#include "shard.hpp"

#include "options.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace vennastrel::harness {
namespace {

// K and N share these bounds, so a K above kMaxShards fails on its own before the K-beyond-N
// check.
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
  // For example "5/3" fails here with "the shards are 1/3 to 3/3", while "3/3" passes.
  if (*index > *count) {
    return fallible::fail("K is beyond N; the shards are 1/" + std::to_string(*count) + " to " +
                          std::to_string(*count) + "/" + std::to_string(*count));
  }
  return Shard{*index, *count};
}

cli::ValueParser shard_parser() {
  return cli::value_parser_from<Shard>(parse_shard);
}

fallible::Result<std::optional<Shard>, cli::Error> shard_from_environment(
    const ShardSetting& setting) {
  // Named, not bound: a lambda below refers to them.
  const ShardVariables* variables = setting.variables;
  const std::string_view index = setting.index;
  const std::string_view count = setting.count;
  // Both values empty means no shard at all, not an error; only one of them set is an error below.
  if (index.empty() && count.empty()) return std::optional<Shard>();
  const auto missing = [](const char* set, const char* unset) {
    return fallible::fail(cli::Error::bare(
        cli::ErrorKind::ValueValidation,
        std::string(set) + " is set but " + unset + " is not; a shard needs both"));
  };
  if (count.empty()) return missing(variables->index, variables->count);
  if (index.empty()) return missing(variables->count, variables->index);
  const std::string text = std::string(index) + "/" + std::string(count);
  const auto invalid = [&](const std::string& cause) {
    return fallible::fail(cli::Error::value_validation(
        std::string(variables->index) + "/" + variables->count, text, cause));
  };
  // A pair numbered from 1 goes through parse_shard, so its causes read like --shard's.
  if (!variables->from_zero) {
    auto shard = parse_shard(text);
    if (!shard) return invalid(shard.error());
    return std::optional<Shard>(*shard);
  }
  // Counted from 0, as the runners that set these number their jobs.
  auto from_zero = cli::parse_integer<std::size_t>(
      index, {.min = 0, .max = kMaxShards - 1, .unit = {"shard", "shards"}});
  if (!from_zero) return invalid("in the index: " + from_zero.error());
  auto total = cli::parse_integer<std::size_t>(count, shard_bounds());
  if (!total) return invalid("in the total: " + total.error());
  // For example index "0" with total "4" gives Shard{1, 4}, while index "4" with total "4" fails
  // because the 0-based shards are 0 to 3.
  if (*from_zero >= *total) {
    return invalid("the index is beyond the total; the shards are 0 to " +
                   std::to_string(*total - 1));
  }
  return std::optional<Shard>(Shard{*from_zero + 1, *total});
}

fallible::Result<std::optional<Shard>, cli::Error> shard_from_environment(
    std::span<const ShardSetting> settings) {
  std::optional<Shard> chosen;
  const ShardSetting* chosen_by = nullptr;
  // A pair that fails to parse ends the search with its error, and a pair left unset is skipped.
  // The first set pair wins, and each later one must name the same shard or the two conflict.
  for (const auto& setting : settings) {
    auto shard = shard_from_environment(setting);
    if (!shard) return shard;
    if (!*shard) continue;
    if (!chosen) {
      chosen = *shard;
      chosen_by = &setting;
      continue;
    }
    if (**shard == *chosen) continue;
    const auto named = [](const ShardSetting& s) {
      return std::string(s.variables->index) + "=" + std::string(s.index) + " " +
             s.variables->count + "=" + std::string(s.count);
    };
    const auto k_of_n = [](const Shard& s) {
      return std::to_string(s.index) + "/" + std::to_string(s.count);
    };
    return fallible::fail(
        cli::Error::bare(cli::ErrorKind::ValueValidation,
                         named(*chosen_by) + " and " + named(setting) + " name different shards (" +
                             k_of_n(*chosen) + " and " + k_of_n(**shard) +
                             " of --shard's); set one pair, or both to the same shard"));
  }
  return chosen;
}

std::vector<std::size_t> shard_of(const std::vector<std::size_t>& selected, const Shard& shard) {
  std::vector<std::size_t> part;
  // The largest shard has at most size / count + 1 entries, so this reserve covers it.
  part.reserve(selected.size() / shard.count + 1);
  // Deals by position: with 10 selected, shard 1/3 takes positions 0, 3, 6 and 9, 2/3 takes 1, 4
  // and 7, and 3/3 takes 2, 5 and 8. The shards are disjoint, cover every position, and differ in
  // size by at most one.
  for (std::size_t i = shard.index - 1; i < selected.size(); i += shard.count) {
    part.push_back(selected[i]);
  }
  return part;
}

}  // namespace vennastrel::harness
