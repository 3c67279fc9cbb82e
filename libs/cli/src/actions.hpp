// What each ArgAction does, in one table that the declaration, the parse and
// every text read: a new action is one row here, and a store of its own
// where it keeps its occurrences as no other action does.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <typeinfo>

#include "vennastrel/cli/arg.hpp"

namespace vennastrel::cli {
class ValueParser;
}

namespace vennastrel::cli::detail {

// The text an occurrence asks for instead of a value: it ends the parse, and
// the usage line, the relations and the completions after it leave it out.
enum class Shows : unsigned char { Nothing, Help, Version };

// How an argument that takes no values keeps its occurrences, in one value
// of its type.
struct FlagStore {
  const std::type_info& type;
  TypedValues (*make)();
  // One occurrence on the line: `on` for the flag's own name, false for its negation.
  void (*occur)(TypedValues& values, bool on);
  // The value when the line and the environment give none.
  void (*absent)(TypedValues& values);
  // Whether the value says the argument was given: a flag on, a count above 0.
  bool (*given)(const TypedValues& values);
  // The occurrences below a subcommand's name joined to those above it.
  void (*join)(TypedValues& above, const TypedValues& below);
  // The parser of the text of the argument's environment variable.
  const ValueParser& (*environment_parser)();
};

// On or off, as bool: the last occurrence stands.
extern const FlagStore kOnOff;
// The number of occurrences, as std::size_t.
extern const FlagStore kCounter;

struct Action {
  ArgAction action;
  std::string_view name;  // as code writes it, for declaration problems
  // The values one occurrence takes, for an argument that does not say.
  std::size_t values;
  // Whether a second occurrence adds to the first (values gather, counts
  // add up); otherwise it is a conflict, unless the flag has a negation.
  bool repeats;
  // Whether its values gather across occurrences in command-line order; a
  // positional that gathers takes values again after an option.
  bool gathers;
  // Whether it may have a negation, a second name that turns it off.
  bool negatable;
  Shows shows;
  // The store of an argument that takes no values; null: the value parser
  // stores the values, or there are none (Shows).
  const FlagStore* flag;
};

// One row for each ArgAction, in the order of its values.
// [actions]
inline constexpr Action kActions[] = {
    {ArgAction::Set, "Set", 1, false, false, false, Shows::Nothing, nullptr},
    {ArgAction::Append, "Append", 1, true, true, false, Shows::Nothing, nullptr},
    {ArgAction::SetTrue, "SetTrue", 0, false, false, true, Shows::Nothing, &kOnOff},
    {ArgAction::Count, "Count", 0, true, false, false, Shows::Nothing, &kCounter},
    {ArgAction::Help, "Help", 0, false, false, false, Shows::Help, nullptr},
    {ArgAction::Version, "Version", 0, false, false, false, Shows::Version, nullptr},
};
// [actions]

constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < std::size(kActions); ++i) {
    if (static_cast<std::size_t>(kActions[i].action) != i) return false;
  }
  return true;
}
static_assert(rows_in_order(), "kActions has one row per ArgAction, in the order of its values");

inline const Action& action_of(ArgAction action) {
  return kActions[static_cast<std::size_t>(action)];
}
inline const Action& action_of(const Arg& arg) {
  return action_of(arg.action());
}

// Whether the argument asks for the help or the version text.
inline bool shows_text(const Arg& arg) {
  return action_of(arg).shows != Shows::Nothing;
}

// Whether a second occurrence of the argument is no conflict.
inline bool may_repeat(const Arg& arg) {
  const Action& action = action_of(arg);
  return action.repeats || (action.negatable && !arg.negation().empty());
}

// The store of a flag: an argument of an action with a store that takes no
// values; null for any other, whose value parser keeps its values.
inline const FlagStore* flag_of(const Arg& arg) {
  const FlagStore* store = action_of(arg).flag;
  return store && !arg.takes_values() ? store : nullptr;
}

// How an occurrence of an argument that takes no values is kept: as its
// flag's, else on or off (a Set or an Append that asks for no values).
inline const FlagStore& occurrence_store(const Arg& arg) {
  const FlagStore* store = flag_of(arg);
  return store ? *store : kOnOff;
}

}  // namespace vennastrel::cli::detail
