// What completion needs to know of a command tree, worked out once, and the
// pieces the shells' scripts share; each shell writes its script from these
// in a file of its own (completion_bash.cpp, completion_zsh.cpp,
// completion_fish.cpp), listed in completion.cpp's table of shells.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/completion.hpp"

namespace vennastrel::cli::detail::completion {

bool is_control(char32_t c);

// Whether a shell can offer the text as a candidate: not empty, valid UTF-8
// and free of control characters, which no one types at a prompt.
bool offerable(std::string_view text);

// What completion needs to know of one option.
struct Option {
  std::string long_name;   // without dashes; empty when it has none a shell can offer
  std::string short_name;  // the letter; empty likewise
  std::string negation;    // the long name that turns a flag off, without dashes; empty: none
  bool takes_values = false;
  bool repeatable = false;
  bool ends_parse = false;              // shows the help or the version, or stands alone
  std::vector<PossibleValue> values;    // the visible ones a shell can offer
  std::string value_names;              // "<N>", for a value without possible values
  ValueHint hint = ValueHint::Unknown;  // what to offer for a value without possible values
  std::string help;
  // The level that declared the option. A global's copies below share it: the
  // option given at that level or at one below it on the line counts as given.
  std::size_t from = 0;

  std::vector<std::string> spellings() const {
    std::vector<std::string> names;
    if (!long_name.empty()) names.push_back("--" + long_name);
    if (!short_name.empty()) names.push_back("-" + short_name);
    if (!negation.empty()) names.push_back("--" + negation);
    return names;
  }
};

// The globals known at a level, by id, each with the level that declared it.
using Declared = std::vector<std::pair<std::string, std::size_t>>;

// What a shell offers for a positional, and how many of the values on the
// line it takes at most.
struct Positional {
  std::vector<PossibleValue> values;  // the visible ones a shell can offer
  ValueHint hint = ValueHint::Unknown;
  std::size_t max = 1;  // cli::unbounded for any number
};

struct Subcommand {
  std::string name;
  std::string about;
  std::size_t level;  // the index of its own level
};

// One command of the tree: its options, its subcommands by the names a shell
// can offer, and its positionals in order.
struct Level {
  std::vector<Option> options;
  std::vector<Subcommand> subcommands;
  std::vector<Positional> positionals;
  std::vector<std::size_t> path;  // the levels above it, from the top
};

// The command first, then each subcommand, depth first: the levels on the
// path to any level come before it.
std::vector<Level> levels_of(const Command& command);

// Single-quoted for bash and zsh: every character stands for itself.
std::string sh_quote(std::string_view text);

// Each text quoted, after a blank.
template <typename Quote>
std::string quoted_words(const std::vector<std::string>& texts, Quote&& quote) {
  std::string out;
  for (const auto& text : texts) out += " " + quote(text);
  return out;
}

// A line of text for a description: line breaks, tabs and other control characters become blanks.
std::string one_line(std::string_view text);

// A case pattern that matches exactly the names: 'a' | 'b'.
std::string case_pattern(const std::vector<std::string>& names);

// The spellings of the flags that end the parse at any level: after them
// there is nothing to offer.
std::vector<std::string> stop_spellings(const std::vector<Level>& levels);

// The option table the bash and zsh scripts share: every spelling, its entry
// for the shell, the option it names (counted from `first`), and for each
// option whether it may be given again and the level that declared it; each
// a list of words for an array.
struct OptionTable {
  std::string names, items, of, again, from;
};

template <typename Item>
OptionTable option_table(const std::vector<Option>& options, int first, Item&& item) {
  OptionTable table;
  const auto add = [](std::string& list, const std::string& word) {
    list += (list.empty() ? "" : " ") + word;
  };
  int index = first;
  for (const auto& option : options) {
    for (const auto& name : option.spellings()) {
      add(table.names, sh_quote(name));
      add(table.items, item(name, option));
      add(table.of, std::to_string(index));
    }
    add(table.again, option.repeatable ? "1" : "0");
    add(table.from, std::to_string(option.from));
    ++index;
  }
  return table;
}

// What every shell offers for a value of a hint, so that the shells agree;
// each writes the statement for it in its own file. Files is the shells'
// default.
enum class Offer { Files, Directories, Commands, Hosts, Users, Nothing };

Offer offer_for(ValueHint hint);

// A case pattern matching "LEVEL:name" for each name.
std::string level_pattern(std::size_t level, const std::vector<std::string>& names);

// `case $level:$option in ... esac` with a branch for each option that takes
// values, holding what `body` writes for it; `open` starts a pattern ("(" for zsh).
template <typename Body>
std::string value_case(const std::vector<Level>& levels, std::string_view open, Body&& body) {
  std::string branches;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const auto& option : levels[i].options) {
      if (!option.takes_values) continue;
      branches +=
          "    " + std::string(open) + level_pattern(i, option.spellings()) + ")\n" + body(option);
    }
  }
  return branches.empty() ? std::string() : "  case $level:$option in\n" + branches + "  esac\n";
}

// The branches that follow the words to the level of the command the line is
// at: a subcommand's name moves down, and an option that takes a value awaits
// the next word. Empty when nothing moves.
std::string level_moves(const std::vector<Level>& levels, std::string_view open);

// The letters of a level's flags and of its options that take values, for
// reading a group of letters. The help and version flags' letters are left
// out: the parse ends at them.
struct Letters {
  std::vector<std::string> flags, values;
  bool empty() const { return flags.empty() && values.empty(); }
};

Letters letters_of(const Level& level);

// The branches of `case $level in` that set each level's letters for the
// group function below; letters of one byte only, which bash and zsh index alike.
std::string group_letters(const std::vector<Level>& levels, std::string_view open);

// A function, for bash and zsh alike, that reads a group of short letters as
// the parse does. It adds "LEVEL:-v" and the like for each letter to the
// caller's `used`, so that an option given in a group is not offered again,
// and sets REPLY to "-p" for "-vxp", where v and x are flags and p takes a
// value that is the next word; otherwise to the word itself. Empty when no
// level has such letters.
std::string group_function(const std::vector<Level>& levels, const std::string& function,
                           std::string_view open);

// How a shell writes a chain of conditions on the number of values given to
// positionals: the start of the first condition and of each further one
// before the bound, what follows the bound, and the end of the chain.
struct ChainSyntax {
  std::string first, next, then, end;
};

inline const ChainSyntax kShChain{"if ((count < ", "elif ((count < ", ")); then", "fi"};

// What is offered for a positional's value, as a chain of conditions on the
// values the line gives the level's positionals before the word: the word
// goes to the first positional not yet full, as the parse fills them when the
// line goes on as declared. `action` writes the statement for one positional,
// `beyond` the one for a word past the last.
template <typename Action>
std::string positional_chain(const std::vector<Positional>& positionals, const std::string& indent,
                             Action&& action, const std::string& beyond,
                             const ChainSyntax& syntax = kShChain) {
  std::string chain;
  std::size_t filled = 0;  // the values that the positionals so far take at most
  const auto last = [&](const std::string& statement) {
    if (chain.empty()) return indent + statement + "\n";
    return chain + indent + "else\n" + indent + "  " + statement + "\n" + indent + syntax.end +
           "\n";
  };
  for (const auto& positional : positionals) {
    if (positional.max == unbounded || filled > unbounded - 1 - positional.max) {
      return last(action(positional));
    }
    filled += positional.max;
    chain += indent + (chain.empty() ? syntax.first : syntax.next) + std::to_string(filled) +
             syntax.then + "\n" + indent + "  " + action(positional) + "\n";
  }
  return last(beyond);
}

bool any_values(const std::vector<Positional>& positionals);

// Whether a positional takes file names, as a shell offers by default.
bool takes_files(const Positional& positional);

// Whether a value at the level is completed as the shells do by default:
// file names, at a level without subcommands whose positionals all take them
// and the last any number.
bool files_by_default(const Level& level);

// For bash and zsh, the branches of `case $level in` for where a value goes:
// before a lone "--", the subcommands' names and the positional's possible
// values, through `names` and `values_only`, then `finish`; after it, or at a
// level without subcommands, what the positional takes, through `full`.
// `open` starts a pattern ("(" for zsh).
template <typename Names, typename ValuesOnly, typename Full>
std::string value_branches(const std::vector<Level>& levels, std::string_view open,
                           std::string_view finish, Names&& names, ValuesOnly&& values_only,
                           Full&& full) {
  std::string branches;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto& level = levels[i];
    if (files_by_default(level)) continue;
    branches += "      " + std::string(open) + std::to_string(i) + ")\n";
    if (level.subcommands.empty()) {
      branches += full(level.positionals, "        ") + "        ;;\n";
      continue;
    }
    branches += "        if [[ -z $dashdash ]]; then\n" + names(level.subcommands);
    if (any_values(level.positionals)) branches += values_only(level.positionals);
    branches += std::string(finish) + "        else\n" + full(level.positionals, "          ") +
                "        fi ;;\n";
  }
  return branches;
}

// One shell that completion_script() writes for: its value, its name as a
// program's --completions takes it, what its script is, and the writer.
struct ShellScript {
  Shell shell;
  std::string_view name;
  std::string_view help;
  std::string (*write)(const std::vector<Level>& levels, std::string_view program);
};

// Each defined in the shell's own file.
extern const ShellScript kBash;
extern const ShellScript kZsh;
extern const ShellScript kFish;

}  // namespace vennastrel::cli::detail::completion
