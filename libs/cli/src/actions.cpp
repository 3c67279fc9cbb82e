/*
 * Defines the two stores that kActions names for arguments that take no values. kOnOff keeps a
 * bool in which the last occurrence stands, and kCounter keeps a std::size_t that each occurrence
 * raises by one. Both read and write only the front element of their typed vector, through the
 * first and put helpers below. Each one builds the parser for its environment variable once, in a
 * function-local static.
 */
#include "actions.hpp"

#include "vennastrel/cli/value_parsers.hpp"

namespace vennastrel::cli::detail {
namespace {

// The first value, or T{} where there is none (std::vector<bool> hands out
// no references, so values are read by copy).
template <typename T>
T first(const TypedValues& values) {
  const auto* stored = values.as<T>();
  return stored && !stored->empty() ? T(stored->front()) : T{};
}

template <typename T>
void put(TypedValues& values, T value) {
  auto& stored = *values.as<T>();
  // The first occurrence creates the value and each later one overwrites it, so the front element
  // holds the last.
  if (stored.empty()) {
    stored.push_back(value);
  } else {
    stored.front() = value;
  }
}

}  // namespace

const FlagStore kOnOff{
    typeid(bool),
    [] { return TypedValues::of<bool>(); },
    [](TypedValues& values, bool on) { put(values, on); },
    [](TypedValues& values) { values.as<bool>()->push_back(false); },
    [](const TypedValues& values) { return first<bool>(values); },
    [](TypedValues& above, const TypedValues& below) { put(above, first<bool>(below)); },
    []() -> const ValueParser& {
      static const ValueParser parser = boolean_parser();
      return parser;
    },
};

const FlagStore kCounter{
    typeid(std::size_t),
    [] { return TypedValues::of<std::size_t>(); },
    [](TypedValues& values, bool) {
      auto& counts = *values.as<std::size_t>();
      if (counts.empty()) {
        counts.push_back(1);
      } else {
        // Each later occurrence adds one: "-v -v -v" leaves 3.
        ++counts.front();
      }
    },
    [](TypedValues& values) { values.as<std::size_t>()->push_back(0); },
    [](const TypedValues& values) { return first<std::size_t>(values) > 0; },
    [](TypedValues& above, const TypedValues& below) {
      // Counts add up across a subcommand: two occurrences above and one below give 3.
      put(above, first<std::size_t>(above) + first<std::size_t>(below));
    },
    []() -> const ValueParser& {
      static const ValueParser parser = integer_parser<std::size_t>();
      return parser;
    },
};

}  // namespace vennastrel::cli::detail
