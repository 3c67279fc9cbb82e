/*
 * Turns a command tree into a flat vector of completion levels, which per-shell writers turn into
 * scripts, and provides the quoting, pattern and short-letter helpers those writers share.
 * levels_of walks the tree depth first. Each level holds its options in help order, its
 * positionals, its subcommands (each with the index of the level it leads to) and the indices of
 * its ancestors; a help subcommand gets its own chain of name-only levels. Names and values that
 * are empty, invalid UTF-8 or contain control characters are left out. completion_script checks
 * the program name, builds the levels and passes them to the row in kShellScripts for the chosen
 * shell; completion_shells lists those same rows as an enumeration.
 */
#include "vennastrel/cli/completion.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "actions.hpp"
#include "completion_model.hpp"
#include "layout.hpp"
#include "vennastrel/cli/help.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli::detail::completion {

// Control characters here are C0 (below 0x20), DEL (0x7F) and C1 (0x80 to 0x9F); a space, 0x20, is
// not one.
bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Scripts write offered text into shell words, so it must be non-empty, valid UTF-8 and free of
// control characters.
bool offerable(std::string_view text) {
  if (text.empty() || !diagnostic::utf8::is_valid(text)) return false;
  bool offerable = true;
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    if (is_control(piece.scalar)) offerable = false;
  });
  return offerable;
}

namespace {

// The level argument is the index this command's level will take, and `from` on each option
// records which level declared it.
std::vector<Option> options_of(const Command& command, std::size_t level,
                               const Declared& declared) {
  std::vector<Option> options;
  // In the order the help lists them.
  for (const Arg* shown : detail::shown_options(command)) {
    const Arg& arg = *shown;
    Option option;
    if (arg.long_name() && offerable(*arg.long_name())) option.long_name = *arg.long_name();
    if (arg.short_name()) {
      std::string letter;
      diagnostic::utf8::append(letter, *arg.short_name());
      if (offerable(letter)) option.short_name = letter;
    }
    if (offerable(arg.negation())) option.negation = arg.negation();
    // An option with no usable long or short name has nothing to complete, so it is dropped even
    // if its negation could be offered.
    if (option.long_name.empty() && option.short_name.empty()) continue;
    option.takes_values = arg.takes_values();
    // A count adds up its repeats, and a negatable flag takes the last of its words.
    option.repeatable = detail::may_repeat(arg);
    // A flag that stands alone leaves nothing to add after it, as the help does.
    option.ends_parse = detail::shows_text(arg) || (arg.is_exclusive() && !arg.takes_values());
    for (const auto& value : arg.possible_values()) {
      if (!value.hidden && offerable(value.text)) option.values.push_back(value);
    }
    option.value_names = value_names_form(arg);
    option.hint = arg.value_hint();
    option.help = arg.help();
    option.from = level;
    if (arg.is_inherited_global()) {
      // There is no break, so the last matching entry wins; add_level appends while descending, so
      // that entry is the declaration nearest this command.
      for (const auto& [id, at] : declared) {
        if (id == arg.id()) option.from = at;
      }
    }
    options.push_back(std::move(option));
  }
  return options;
}

// Each positional arg gives one entry, in the order of command.args(), hidden ones included.
std::vector<Positional> positionals_of(const Command& command) {
  std::vector<Positional> positionals;
  for (const auto& arg : command.args()) {
    if (!arg.is_positional()) continue;
    Positional positional;
    // One that accumulates takes values again after an option.
    positional.max = arg.accumulates() ? unbounded : arg.num_values().max;
    // A hidden one still takes its values; what they are is not said.
    if (!arg.is_hidden()) {
      positional.hint = arg.value_hint();
      for (const auto& value : arg.possible_values()) {
        if (!value.hidden && offerable(value.text)) positional.values.push_back(value);
      }
    }
    positionals.push_back(std::move(positional));
  }
  return positionals;
}

// After `help`, the names of the subcommands of `command`, step by step
// down as in `tool help remote add`, and nothing once a name has none: the
// help subcommand takes names and no options.
std::size_t add_help_level(std::vector<Level>& levels, const Command& command) {
  // The index is taken before any recursion, so children always get higher indices; levels is
  // indexed again after each recursive call rather than held by reference, because the calls may
  // reallocate it.
  const std::size_t index = levels.size();
  levels.emplace_back();
  for (const Command* sub : displayed_subcommands(command)) {
    if (sub->is_help_subcommand() || !offerable(sub->name())) continue;
    const std::size_t below = add_help_level(levels, *sub);
    levels[index].subcommands.push_back({sub->name(), sub->about(), below});
  }
  return index;
}

std::size_t add_level(std::vector<Level>& levels, const Command& command, const Declared& declared,
                      const std::vector<std::size_t>& path) {
  const std::size_t index = levels.size();
  // The new level's index is levels.size() before the push, which is also the index options_of
  // records as `from`.
  levels.push_back({options_of(command, index, declared), {}, positionals_of(command), path});
  // Children's path is this level's path with this level appended.
  std::vector<std::size_t> down = path;
  down.push_back(index);
  Declared below = declared;
  for (const auto& arg : command.args()) {
    // Globals declared here, not inherited ones, are recorded against this level for its
    // descendants; below is a copy, so sibling subcommands never see each other's globals.
    if (arg.is_global() && !arg.is_inherited_global()) below.emplace_back(arg.id(), index);
  }
  for (const Command* sub : displayed_subcommands(command)) {
    if (!offerable(sub->name())) continue;
    // The help subcommand's chain is built from this command, so `help` offers this command's
    // subcommands rather than anything declared under help itself.
    const std::size_t at = sub->is_help_subcommand() ? add_help_level(levels, command)
                                                     : add_level(levels, *sub, below, down);
    levels[index].subcommands.push_back({sub->name(), sub->about(), at});
  }
  return index;
}

}  // namespace

// The root becomes level 0, with an empty path and no declared globals.
std::vector<Level> levels_of(const Command& command) {
  std::vector<Level> levels;
  add_level(levels, command, {}, {});
  return levels;
}

// POSIX single quoting: each quote closes the string, adds an escaped quote and reopens it, so
// it's becomes 'it'\''s'; empty text gives ''.
std::string sh_quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out.append("'\\''");
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

// Replaces each control character with one space, so help text stays on one line of the script.
std::string one_line(std::string_view text) {
  std::string out;
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    if (is_control(piece.scalar)) {
      out.push_back(' ');
    } else {
      out.append(piece.bytes);
    }
  });
  return out;
}

// Joins quoted names into a case pattern: {"-v", "--verbose"} gives '-v' | '--verbose'; no names
// gives an empty string.
std::string case_pattern(const std::vector<std::string>& names) {
  std::string pattern;
  for (const auto& name : names) pattern += (pattern.empty() ? "" : " | ") + sh_quote(name);
  return pattern;
}

// Collects every spelling of an option that ends parsing, from all levels, each once, in
// first-seen order.
std::vector<std::string> stop_spellings(const std::vector<Level>& levels) {
  std::vector<std::string> names;
  for (const auto& level : levels) {
    for (const auto& option : level.options) {
      if (!option.ends_parse) continue;
      for (const auto& name : option.spellings()) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
    }
  }
  return names;
}

// Other and Url are free text, so nothing is offered; Unknown, File and Executable fall through to
// files.
Offer offer_for(ValueHint hint) {
  switch (hint) {
    case ValueHint::Directory:
      return Offer::Directories;
    case ValueHint::Command:
      return Offer::Commands;
    case ValueHint::Hostname:
      return Offer::Hosts;
    case ValueHint::User:
      return Offer::Users;
    case ValueHint::Other:
    case ValueHint::Url:
      return Offer::Nothing;  // free text
    case ValueHint::Unknown:
    case ValueHint::File:
    case ValueHint::Executable:
      break;
  }
  return Offer::Files;
}

// The level prefix lets one case over $level:$word tell the same word at different levels apart:
// level 2 with --out gives '2:--out'.
std::string level_pattern(std::size_t level, const std::vector<std::string>& names) {
  std::vector<std::string> prefixed;
  for (const auto& name : names) prefixed.push_back(std::to_string(level) + ":" + name);
  return case_pattern(prefixed);
}

// A subcommand word moves to its level and resets count; an option that takes values sets
// awaiting, so the next word is read as its value. `open` is written before each pattern.
std::string level_moves(const std::vector<Level>& levels, std::string_view open) {
  std::string moves;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const auto& sub : levels[i].subcommands) {
      moves += "      " + std::string(open) + level_pattern(i, {sub.name}) +
               ") level=" + std::to_string(sub.level) + " count=0; continue ;;\n";
    }
    for (const auto& option : levels[i].options) {
      if (option.takes_values) {
        moves += "      " + std::string(open) + level_pattern(i, option.spellings()) +
                 ") awaiting=1 ;;\n";
      }
    }
  }
  // With no branches the result is empty, so no empty case statement is written.
  return moves.empty() ? moves : "    case $level:$word in\n" + moves + "    esac\n";
}

// Options that end the parse are left out, so a letter group never counts them as used.
Letters letters_of(const Level& level) {
  Letters letters;
  for (const auto& option : level.options) {
    if (option.short_name.empty() || option.ends_parse) continue;
    (option.takes_values ? letters.values : letters.flags).push_back(option.short_name);
  }
  return letters;
}

std::string group_letters(const std::vector<Level>& levels, std::string_view open) {
  std::string branches;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    std::string flags, values;
    const auto letters = letters_of(levels[i]);
    // Only one-byte letters are kept, so each letter is exactly one byte of the strings the shell
    // function searches.
    for (const auto& letter : letters.flags) flags += letter.size() == 1 ? letter : "";
    for (const auto& letter : letters.values) values += letter.size() == 1 ? letter : "";
    if (flags.empty() && values.empty()) continue;
    branches += "    " + std::string(open) + std::to_string(i) + ") flags=" + sh_quote(flags) +
                " values=" + sh_quote(values) + " ;;\n";
  }
  return branches;
}

// Returns nothing when no level has one-byte letters, so no function is written. In the function,
// a word needs at least two letters after one dash to count as a group, so -x alone returns with
// REPLY unchanged. Scanning stops at the first unknown letter. A value letter that is not last
// keeps REPLY as the whole word, because the rest of the word is that option's value.
std::string group_function(const std::vector<Level>& levels, const std::string& function,
                           std::string_view open) {
  const auto branches = group_letters(levels, open);
  if (branches.empty()) return {};
  return "# Reads a group of short letters: each letter's option is used, and REPLY\n"
         "# is \"-p\" for \"-vxp\" when v and x are flags and p takes a value.\n" +
         function + R"(_group() {
  local level=$1 word=$2 flags= values= c i
  REPLY=$word
  [[ $word == -[^-]?* ]] || return 0
  case $level in
)" + branches +
         R"(  esac
  for ((i = 1; i < ${#word}; i++)); do
    c=${word:$i:1}
    if [[ $values == *"$c"* ]]; then
      used+=("$level:-$c")
      ((i == ${#word} - 1)) && REPLY=-$c
      return 0
    fi
    [[ $flags == *"$c"* ]] || return 0
    used+=("$level:-$c")
  done
}
)";
}

bool any_values(const std::vector<Positional>& positionals) {
  return std::any_of(positionals.begin(), positionals.end(),
                     [](const Positional& positional) { return !positional.values.empty(); });
}

bool takes_files(const Positional& positional) {
  return positional.values.empty() && offer_for(positional.hint) == Offer::Files;
}

// Files are offered only at a level with no subcommands, whose last positional is unbounded and
// whose positionals all offer files.
bool files_by_default(const Level& level) {
  return level.subcommands.empty() && !level.positionals.empty() &&
         level.positionals.back().max == unbounded &&
         std::all_of(level.positionals.begin(), level.positionals.end(), takes_files);
}

}  // namespace vennastrel::cli::detail::completion

namespace vennastrel::cli {
namespace {

using namespace detail::completion;

// Every shell, in the order programs list them: a new shell is a file of its
// own, a value of Shell and a row here.
constexpr const ShellScript* kShellScripts[] = {&kBash, &kZsh, &kFish};

}  // namespace

// The checks run in order, so only the first problem found is reported; nullopt means the name can
// be used.
std::optional<std::string> completion_program_problem(std::string_view program) {
  if (program.empty()) return "the program name is empty";
  if (!diagnostic::utf8::is_valid(program)) return "the program name is not valid UTF-8";
  bool blank_or_control = false;
  diagnostic::utf8::for_each(program, [&](const diagnostic::utf8::Piece& piece) {
    if (piece.scalar == U' ' || is_control(piece.scalar)) blank_or_control = true;
  });
  if (blank_or_control) {
    return "the program name has a blank or a control character; a shell takes it as one word";
  }
  if (program.find('=') != std::string_view::npos) {
    return "the program name has \"=\"; a shell reads NAME=... as an assignment";
  }
  if (program.front() == '-') {
    return "the program name starts with \"-\"; the shells' registration commands read it as an "
           "option";
  }
  return std::nullopt;
}

// Letters and digits are kept, an underscore is doubled and every other byte becomes an underscore
// plus two lowercase hex digits: my-tool gives _my_2dtool and my_tool gives _my__tool. Doubling
// keeps these distinct, since a literal _2d in a name becomes __2d.
std::string completion_function_name(std::string_view program) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string name = "_";
  for (const char c : program) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (kept) {
      name.push_back(c);
    } else if (c == '_') {
      name.append("__");
    } else {
      const auto byte = static_cast<unsigned char>(c);
      name.push_back('_');
      name.push_back(kHex[byte >> 4]);
      name.push_back(kHex[byte & 0xF]);
    }
  }
  return name;
}

fallible::Result<std::string, std::string> completion_script(const Command& command, Shell shell,
                                                             std::string_view program) {
  command.expect_frozen();
  if (auto problem = completion_program_problem(program)) return fallible::fail(*problem);
  // Levels are built only after a matching row is found, and the first match writes the script.
  for (const ShellScript* row : kShellScripts) {
    if (row->shell == shell) return row->write(levels_of(command), program);
  }
  // A shell with no row fails, and the message gives its numeric value.
  return fallible::fail("no completion script is written for shell " +
                        std::to_string(static_cast<int>(shell)));
}

const Enumeration<Shell>& completion_shells() {
  // Built once on first use, one row per script, in the order of kShellScripts.
  static const Enumeration<Shell> shells = [] {
    std::vector<EnumValue<Shell>> rows;
    for (const ShellScript* row : kShellScripts) {
      rows.push_back({std::string(row->name), row->shell, std::string(row->help)});
    }
    return Enumeration<Shell>(std::move(rows));
  }();
  return shells;
}

}  // namespace vennastrel::cli
