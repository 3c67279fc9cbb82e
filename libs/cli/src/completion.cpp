#include "vennastrel/cli/completion.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "actions.hpp"
#include "layout.hpp"
#include "vennastrel/cli/help.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Whether a shell can offer the text as a candidate: not empty, valid UTF-8
// and free of control characters, which no one types at a prompt.
bool offerable(std::string_view text) {
  if (text.empty() || !diagnostic::utf8::is_valid(text)) return false;
  bool offerable = true;
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    if (is_control(piece.scalar)) offerable = false;
  });
  return offerable;
}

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
      for (const auto& [id, at] : declared) {
        if (id == arg.id()) option.from = at;
      }
    }
    options.push_back(std::move(option));
  }
  return options;
}

// What a shell offers for a positional, and how many of the values on the
// line it takes at most.
struct Positional {
  std::vector<PossibleValue> values;  // the visible ones a shell can offer
  ValueHint hint = ValueHint::Unknown;
  std::size_t max = 1;  // cli::unbounded for any number
};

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

// After `help`, the names of the subcommands of `command`, step by step
// down as in `tool help remote add`, and nothing once a name has none: the
// help subcommand takes names and no options.
std::size_t add_help_level(std::vector<Level>& levels, const Command& command) {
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
  levels.push_back({options_of(command, index, declared), {}, positionals_of(command), path});
  std::vector<std::size_t> down = path;
  down.push_back(index);
  Declared below = declared;
  for (const auto& arg : command.args()) {
    if (arg.is_global() && !arg.is_inherited_global()) below.emplace_back(arg.id(), index);
  }
  for (const Command* sub : displayed_subcommands(command)) {
    if (!offerable(sub->name())) continue;
    const std::size_t at = sub->is_help_subcommand() ? add_help_level(levels, command)
                                                     : add_level(levels, *sub, below, down);
    levels[index].subcommands.push_back({sub->name(), sub->about(), at});
  }
  return index;
}

// The command first, then each subcommand, depth first: the levels on the
// path to any level come before it.
std::vector<Level> levels_of(const Command& command) {
  std::vector<Level> levels;
  add_level(levels, command, {}, {});
  return levels;
}

// Single-quoted for bash and zsh: every character stands for itself.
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

// Single-quoted for fish, where backslash and quote take a backslash.
std::string fish_quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

// Each text quoted, after a blank.
template <typename Quote>
std::string quoted_words(const std::vector<std::string>& texts, Quote&& quote) {
  std::string out;
  for (const auto& text : texts) out += " " + quote(text);
  return out;
}

// A line of text for a description: line breaks, tabs and other control characters become blanks.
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

// zsh's _describe splits "item:description" at the first unescaped colon.
std::string describe_item(std::string_view item, std::string_view description) {
  std::string out;
  for (const char c : item) {
    if (c == ':' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  if (!description.empty()) out.append(":").append(one_line(description));
  return sh_quote(out);
}

// The items of _describe for possible values, with their help.
std::string describe_values(const std::vector<PossibleValue>& values) {
  std::string items;
  for (const auto& value : values) {
    items += (items.empty() ? "" : " ") + describe_item(value.text, value.help);
  }
  return items;
}

// A zsh message, where "%" starts a prompt escape.
std::string zsh_message(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  return sh_quote(one_line(out));
}

// A case pattern that matches exactly the names: 'a' | 'b'.
std::string case_pattern(const std::vector<std::string>& names) {
  std::string pattern;
  for (const auto& name : names) pattern += (pattern.empty() ? "" : " | ") + sh_quote(name);
  return pattern;
}

// The spellings of the flags that end the parse at any level: after them
// there is nothing to offer.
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

// What each shell does for a value of a hint, in one place so that the three
// agree: the bash statement (a mode of the final lookup, or nothing to offer),
// the zsh call (empty for none) and the fish statement of a level's function,
// named after {prefix}; and whether that is the shells' default, file names.
struct HintCompletion {
  std::string bash, zsh, fish;
  bool files = false;
};

HintCompletion hint_completion(ValueHint hint) {
  switch (hint) {
    case ValueHint::Directory:
      return {"mode=dirs", "_files -/",
              "set -a {prefix}_offer \"${prefix}_lead\"(__fish_complete_directories "
              "${prefix}_value)"};
    case ValueHint::Command:
      // It reads "--name=" in the word itself.
      return {"mode=commands", "_command_names -e",
              "set -a {prefix}_offer (__fish_complete_command)"};
    case ValueHint::Hostname:
      return {"mode=hosts", "_hosts",
              "set -a {prefix}_offer \"${prefix}_lead\"(__fish_print_hostnames)"};
    case ValueHint::User:
      return {"mode=users", "_users",
              "set -a {prefix}_offer \"${prefix}_lead\"(__fish_complete_users)"};
    case ValueHint::Other:
    case ValueHint::Url:
      return {"return 0", "", "true"};  // free text: nothing to offer
    case ValueHint::Unknown:
    case ValueHint::File:
    case ValueHint::Executable:
      break;
  }
  return {"mode=files", "_files", "set {prefix}_want_files 1", true};
}

// A case pattern matching "LEVEL:name" for each name.
std::string level_pattern(std::size_t level, const std::vector<std::string>& names) {
  std::vector<std::string> prefixed;
  for (const auto& name : names) prefixed.push_back(std::to_string(level) + ":" + name);
  return case_pattern(prefixed);
}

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
  return moves.empty() ? moves : "    case $level:$word in\n" + moves + "    esac\n";
}

// The letters of a level's flags and of its options that take values, for
// reading a group of letters. The help and version flags' letters are left
// out: the parse ends at them.
struct Letters {
  std::vector<std::string> flags, values;
  bool empty() const { return flags.empty() && values.empty(); }
};

Letters letters_of(const Level& level) {
  Letters letters;
  for (const auto& option : level.options) {
    if (option.short_name.empty() || option.ends_parse) continue;
    (option.takes_values ? letters.values : letters.flags).push_back(option.short_name);
  }
  return letters;
}

// The branches of `case $level in` that set each level's letters for the
// group function below; letters of one byte only, which bash and zsh index alike.
std::string group_letters(const std::vector<Level>& levels, std::string_view open) {
  std::string branches;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    std::string flags, values;
    const auto letters = letters_of(levels[i]);
    for (const auto& letter : letters.flags) flags += letter.size() == 1 ? letter : "";
    for (const auto& letter : letters.values) values += letter.size() == 1 ? letter : "";
    if (flags.empty() && values.empty()) continue;
    branches += "    " + std::string(open) + std::to_string(i) + ") flags=" + sh_quote(flags) +
                " values=" + sh_quote(values) + " ;;\n";
  }
  return branches;
}

// A function, for bash and zsh alike, that reads a group of short letters as
// the parse does. It adds "LEVEL:-v" and the like for each letter to the
// caller's `used`, so that an option given in a group is not offered again,
// and sets REPLY to "-p" for "-vxp", where v and x are flags and p takes a
// value that is the next word; otherwise to the word itself. Empty when no
// level has such letters.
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

// How a shell writes a chain of conditions on the number of values given to
// positionals: the start of the first condition and of each further one
// before the bound, what follows the bound, and the end of the chain.
struct ChainSyntax {
  std::string first, next, then, end;
};

const ChainSyntax kShChain{"if ((count < ", "elif ((count < ", ")); then", "fi"};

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

bool any_values(const std::vector<Positional>& positionals) {
  return std::any_of(positionals.begin(), positionals.end(),
                     [](const Positional& positional) { return !positional.values.empty(); });
}

// Whether a positional takes file names, as a shell offers by default.
bool takes_files(const Positional& positional) {
  return positional.values.empty() && hint_completion(positional.hint).files;
}

// Whether a value at the level is completed as the shells do by default:
// file names, at a level without subcommands whose positionals all take them
// and the last any number.
bool files_by_default(const Level& level) {
  return level.subcommands.empty() && !level.positionals.empty() &&
         level.positionals.back().max == unbounded &&
         std::all_of(level.positionals.begin(), level.positionals.end(), takes_files);
}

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

std::string bash_script(const std::vector<Level>& levels, std::string_view program) {
  const auto function = completion_function_name(program);
  std::string s;
  s += "# bash completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  const auto group = group_function(levels, function, "");
  s += group;
  s += "# The word as the command will receive it, in REPLY: quotes and backslashes\n";
  s += "# removed, nothing expanded. The quote it leaves open, if any, in `open`,\n";
  s += "# and in `before` what REPLY held when that quote opened.\n";
  s += function + "_unquote() {\n";
  s += R"(  local word=$1 quote= c i
  REPLY= open= before=
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    case $quote$c in
      "''" | '""') quote= ;;
      \'?) REPLY+=$c ;;
      '"\') [[ ${word:i+1:1} == [\"\\\$\`] ]] && ((i += 1)); REPLY+=${word:i:1} ;;
      \"?) REPLY+=$c ;;
      \\) ((i += 1)); REPLY+=${word:i:1} ;;
      \' | \") quote=$c before=$REPLY ;;
      *) REPLY+=$c ;;
    esac
  done
  open=$quote
}
# The text quoted in REPLY for readline, which puts it in place of what
# follows the quote left open, or of the whole word, and then closes that
# quote: the command receives the text itself. (Readline's own quoting of
# file names leaves "$" and "`" as they are in a name that is no file.)
)";
  s += function + "_quote() {\n";
  s += R"(  local c i
  case $open in
    \') REPLY=${1//\'/\'\\\'\'} ;;
    \")
      REPLY=
      for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        case $c in
          [\\\"\$\`]) REPLY+=\\$c ;;
          # History expansion takes "!" even between double quotes.
          !) REPLY+='"\!"' ;;
          *) REPLY+=$c ;;
        esac
      done ;;
    *) printf -v REPLY %q "$1" ;;
  esac
}
)";
  s += function + "() {\n";
  s += "  local raw=${COMP_WORDS[COMP_CWORD]} prev= option= lead= cur= mode= word i j REPLY\n";
  s += "  local level=0 awaiting= dashdash= count=0 open= before=\n";
  s += "  local -a used=() candidates=()\n";
  s += "  COMPREPLY=()\n";
  s += "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  s += "  # The words before the cursor: the level of the command the line is at, the\n";
  s += "  # options given at each level (\"LEVEL:--name\") and the number of values\n";
  s += "  # given to the positionals of the last level.\n";
  s += "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  s += "    " + function + "_unquote \"${COMP_WORDS[i]}\"\n";
  s += "    word=$REPLY\n";
  s += R"(    if [[ -n $dashdash ]]; then
      ((count += 1))
      continue
    fi
    case $word in
      --) dashdash=1; continue ;;
)";
  if (const auto stops = stop_spellings(levels); !stops.empty()) {
    s += "      " + case_pattern(stops) + ") return 0 ;;  # the parse ends there\n";
  }
  s += R"(    esac
    # "--option=value" arrives as "--option" "=" "value" where "=" breaks words.
    if [[ $word == = && ${COMP_WORDS[i-1]} == --?* ]]; then
      awaiting=1
      continue
    fi
    if [[ -n $awaiting ]]; then
      awaiting=
      continue
    fi
)";
  if (!group.empty()) s += "    " + function + "_group $level \"$word\"; word=$REPLY\n";
  s += level_moves(levels, "");
  s += R"(    if [[ $word == -?* ]]; then
      used+=("$level:${word%%=*}")
    else
      ((count += 1))
    fi
  done
  if [[ -n $dashdash ]]; then
    :
  elif [[ $raw == = ]]; then
    option=$prev raw=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD-2]}
  elif [[ $raw == --*=* ]]; then
    option=${raw%%=*} lead=${raw%%=*}= raw=${raw#*=}
  elif [[ $raw != -?* ]]; then
    option=$prev
  fi
)";
  s += "  " + function + "_unquote \"$option\"; option=$REPLY\n";
  if (!group.empty()) s += "  " + function + "_group $level \"$option\"; option=$REPLY\n";
  s += "  " + function + "_unquote \"$raw\"; cur=$REPLY\n";
  const auto words = [](const std::vector<PossibleValue>& values) {
    std::vector<std::string> texts;
    for (const auto& value : values) texts.push_back(value.text);
    return quoted_words(texts, sh_quote).substr(1);
  };
  s += value_case(levels, "", [&](const Option& option) -> std::string {
    if (option.values.empty()) return "      " + hint_completion(option.hint).bash + " ;;\n";
    return "      candidates=(" + words(option.values) + ") mode=words ;;\n";
  });
  const auto full = [&](const std::vector<Positional>& positionals, const std::string& indent) {
    return positional_chain(
        positionals, indent,
        [&](const Positional& positional) {
          return positional.values.empty()
                     ? hint_completion(positional.hint).bash
                     : "candidates+=(" + words(positional.values) + ") mode=words";
        },
        "return 0");
  };
  const auto branches = value_branches(
      levels, "", "",
      [](const std::vector<Subcommand>& subcommands) {
        std::vector<std::string> names;
        for (const auto& sub : subcommands) names.push_back(sub.name);
        return "          candidates=(" + quoted_words(names, sh_quote).substr(1) +
               ") mode=words\n";
      },
      [&](const std::vector<Positional>& positionals) {
        return positional_chain(
            positionals, "          ",
            [&](const Positional& positional) {
              return positional.values.empty() ? std::string(":")
                                               : "candidates+=(" + words(positional.values) + ")";
            },
            ":");
      },
      full);
  if (!branches.empty()) {
    s += "  # Where a value goes, the subcommands' names and what the positional takes.\n";
    s += "  if [[ -z $mode && ( -n $dashdash || $cur != -* ) ]]; then\n    case $level in\n" +
         branches + "    esac\n  fi\n";
  }
  std::string tables;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto table =
        option_table(levels[i].options, 0, [](const std::string&, const Option&) { return ""; });
    tables += "      " + std::to_string(i) + ") names=(" + table.names + ") of=(" + table.of +
              ") again=(" + table.again + ") from=(" + table.from + ") ;;\n";
  }
  s += "  if [[ -z $mode && -z $dashdash && $cur == -* ]]; then\n";
  s += "    # Each spelling, the option it names, whether that option may be given again,\n";
  s += "    # and the level that declared it: given there or below, it is given.\n";
  s += "    local at\n    local -a names=() of=() again=() from=() taken=()\n";
  s += "    case $level in\n" + tables + "    esac\n";
  s += R"(    for word in "${used[@]}"; do
      at=${word%%:*} word=${word#*:}
      for ((j = 0; j < ${#names[@]}; j++)); do
        [[ $word == "${names[j]}" ]] && ((at >= from[of[j]])) && taken[of[j]]=1
      done
    done
    for ((j = 0; j < ${#names[@]}; j++)); do
      ((again[of[j]] || !taken[of[j]])) && candidates+=("${names[j]}")
    done
    mode=words
  fi
  if [[ $mode == words ]]; then
    # Declared texts: compared literally, never expanded, inserted as they are.
    for word in "${candidates[@]}"; do
      [[ $word == "$cur"* ]] || continue
      if [[ -n $open ]]; then
)";
  s += "        " + function + "_quote \"${word:${#before}}\"\n";
  s += "      else\n";
  s += "        " + function + "_quote \"$word\"\n";
  s += R"(        REPLY=$lead$REPLY
      fi
      COMPREPLY+=("$REPLY")
    done
  else
    # What the value hint asks for; file names by default, which readline quotes.
    compopt -o filenames 2>/dev/null
    local kind=-f
    case $mode in
      dirs) kind=-d ;;
      commands) kind=-c ;;
      hosts) kind='-A hostname' ;;
      users) kind=-u ;;
    esac
    mapfile -t COMPREPLY < <(compgen $kind -- "$cur")
  fi
}
)";
  s += "complete -F " + function + " " + sh_quote(program) + "\n";
  return s;
}

std::string zsh_script(const std::vector<Level>& levels, std::string_view program) {
  const auto function = completion_function_name(program);
  std::string s;
  s += "#compdef " + std::string(program) + "\n";
  s += "# zsh completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  const auto group = group_function(levels, function, "(");
  s += group;
  s += function + "() {\n";
  s += R"(  local cur=${words[CURRENT]} prev=${words[CURRENT-1]} option word i j level=0 awaiting=
  local dashdash= count=0 ret=1 at REPLY
  local -a used names items of again from taken offered values
  # The words before the cursor: the level of the command the line is at, the
  # options given at each level ("LEVEL:--name") and the number of values
  # given to the positionals of the last level.
  for (( i = 2; i < CURRENT; i++ )); do
    word=${(Q)words[i]}
    if [[ -n $dashdash ]]; then
      (( count += 1 ))
      continue
    fi
    case $word in
      (--) dashdash=1; continue ;;
)";
  if (const auto stops = stop_spellings(levels); !stops.empty()) {
    s += "      (" + case_pattern(stops) + ") return 1 ;;  # the parse ends there\n";
  }
  s += R"(    esac
    if [[ -n $awaiting ]]; then
      awaiting=
      continue
    fi
)";
  if (!group.empty()) s += "    " + function + "_group $level \"$word\"; word=$REPLY\n";
  s += level_moves(levels, "(");
  s += R"(    if [[ $word == -?* ]]; then
      used+=("$level:${word%%=*}")
    else
      (( count += 1 ))
    fi
  done
  if [[ -n $dashdash ]]; then
    :
  elif [[ $cur == --*=* ]]; then
    option=${(Q)${cur%%=*}}
    compset -P '*='
  elif [[ $cur != -?* ]]; then
    option=${(Q)prev}
  fi
)";
  if (!group.empty()) s += "  " + function + "_group $level \"$option\"; option=$REPLY\n";
  s += value_case(levels, "(", [](const Option& option) -> std::string {
    // Without a list of values, what the hint asks for; for free text
    // nothing, and the message says what is expected.
    if (option.values.empty()) {
      if (const auto call = hint_completion(option.hint).zsh; !call.empty()) {
        return "      " + call + "\n      return ;;\n";
      }
      return "      _message -e values " + zsh_message(option.value_names) +
             "\n      return 1 ;;\n";
    }
    return "      values=(" + describe_values(option.values) +
           ")\n      _describe -t values 'value' values\n      return ;;\n";
  });
  const auto full = [](const std::vector<Positional>& positionals, const std::string& indent) {
    return positional_chain(
        positionals, indent,
        [](const Positional& positional) -> std::string {
          if (!positional.values.empty()) {
            return "values=(" + describe_values(positional.values) +
                   "); _describe -t values 'value' values; return";
          }
          const auto call = hint_completion(positional.hint).zsh;
          return call.empty() ? "return 1" : call + "; return";
        },
        "return 1");
  };
  const auto branches = value_branches(
      levels, "(", "          return ret\n",
      [](const std::vector<Subcommand>& subcommands) {
        std::string items;
        for (const auto& sub : subcommands) {
          items += (items.empty() ? "" : " ") + describe_item(sub.name, sub.about);
        }
        return "          values=(" + items +
               ")\n          _describe -t commands 'command' values && ret=0\n";
      },
      [](const std::vector<Positional>& positionals) {
        return positional_chain(
            positionals, "          ",
            [](const Positional& positional) -> std::string {
              if (positional.values.empty()) return ":";
              return "values=(" + describe_values(positional.values) +
                     "); _describe -t values 'value' values && ret=0";
            },
            ":");
      },
      full);
  if (!branches.empty()) {
    s += "  # Where a value goes, the subcommands' names and what the positional takes.\n";
    s += "  if [[ -n $dashdash || $cur != -* ]]; then\n    case $level in\n" + branches +
         "    esac\n  fi\n";
  }
  std::string tables;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto table =
        option_table(levels[i].options, 1, [](const std::string& name, const Option& option) {
          return describe_item(name, option.help);
        });
    tables += "      (" + std::to_string(i) + ")\n        names=(" + table.names +
              ")\n        items=(" + table.items + ")\n        of=(" + table.of + ") again=(" +
              table.again + ") from=(" + table.from + ") ;;\n";
  }
  s += "  if [[ -z $dashdash && $cur == -* ]]; then\n";
  s += "    # Each spelling, its entry for _describe, the option it names, whether that\n";
  s += "    # option may be given again, and the level that declared it: given there or\n";
  s += "    # below, it is given.\n";
  s += "    case $level in\n" + tables + "    esac\n";
  s += R"(    for word in $used; do
      at=${word%%:*} word=${word#*:}
      for (( j = 1; j <= $#names; j++ )); do
        [[ $word == "$names[j]" ]] && (( at >= from[of[j]] )) && taken[of[j]]=1
      done
    done
    for (( j = 1; j <= $#names; j++ )); do
      (( again[of[j]] || ! taken[of[j]] )) && offered+=("$items[j]")
    done
    _describe -t options 'option' offered
    return
  fi
  _files
}
)";
  s += "if [[ ${funcstack[1]} == " + function + " ]]; then\n";
  s += "  " + function + " \"$@\"\n";
  s += "else\n";
  s += "  compdef " + function + " " + sh_quote(program) + "\n";
  s += "fi\n";
  return s;
}

// `text` with each key replaced by its value.
std::string filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out(text);
  for (const auto& [key, value] : values) {
    for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size())) {
      out.replace(at, key.size(), value);
    }
  }
  return out;
}

// The fish functions that read the line and say what to offer, named after
// {prefix}. fish asks one function for every candidate, and whether to add
// file names of its own: a condition for each option would read the line
// for each, and cost fish as much again to weigh. The line is read once for
// each line completed. Names and values are compared with `contains` and
// `test`, which take them literally, as a `switch` would not.
constexpr std::string_view kFishHelpers =
    R"(# Reads the line before the cursor, once for each line completed: the level
# of the command it is at, the options given at each level ("LEVEL:--name"),
# the number of values given to the positionals of the last level, whether a
# lone "--" came, and what the word under the cursor is: one of the options,
# the value of the option {prefix}_option ("LEVEL:--name", after
# {prefix}_lead, "--name=", when the value is in the same word), a value of
# the level's own, or nothing, after a flag that ends the parse.
function {prefix}_scan
    set -l line (string join \n -- (commandline -cp))
    set -q {prefix}_line; and test "$line" = "${prefix}_line"; and return
    set -g {prefix}_line $line
    set -g {prefix}_place value
    set -g {prefix}_level 0
    set -g {prefix}_used
    set -g {prefix}_tally 0
    set -g {prefix}_no_options
    set -g {prefix}_option
    set -g {prefix}_lead
    set -g {prefix}_value (commandline -ct)
    set -l awaiting
    for token in (commandline -opc)[2..-1]
        if set -q {prefix}_no_options[1]
            set {prefix}_tally (math ${prefix}_tally + 1)
            continue
        end
        if test "$token" = --
            set {prefix}_no_options 1
            set awaiting
            continue
        end
        if contains -- $token ${prefix}_stops
            set {prefix}_place stopped
            return
        end
        if set -q awaiting[1]
            set awaiting
            continue
        end
        set -l level ${prefix}_level
        if set -l i (contains -i -- "$level:$token" ${prefix}_names)
            set {prefix}_level ${prefix}_next[$i]
            set {prefix}_tally 0
        else if string match -q -- '--?*' $token
            set -l name (string split -m 1 = -- $token)[1]
            set -a {prefix}_used "$level:$name"
            if test "$name" = "$token"; and contains -- "$level:$token" ${prefix}_takes
                set awaiting "$level:$token"
            end
        else if string match -q -- '-?*' $token
            # Flags' letters, then at most one that takes a value: the rest of
            # the word is its value, or else the next word.
            set -l letters (string split '' -- (string sub -s 2 -- $token))
            for n in (seq (count $letters))
                set -l letter "$level:-$letters[$n]"
                if contains -- "$level:$letters[$n]" ${prefix}_value_letters
                    set -a {prefix}_used $letter
                    test $n -eq (count $letters); and set awaiting $letter
                    break
                end
                contains -- "$level:$letters[$n]" ${prefix}_switch_letters; or break
                set -a {prefix}_used $letter
            end
        else
            set {prefix}_tally (math ${prefix}_tally + 1)
        end
    end
    if set -q {prefix}_no_options[1]
        return
    else if set -q awaiting[1]
        set {prefix}_place option
        set {prefix}_option $awaiting
    else if string match -q -- '--?*=*' ${prefix}_value
        set -l parts (string split -m 1 = -- ${prefix}_value)
        set {prefix}_place option
        set {prefix}_option "${prefix}_level:$parts[1]"
        set {prefix}_lead "$parts[1]="
        set {prefix}_value $parts[2]
    else if string match -q -- '-*' ${prefix}_value
        set {prefix}_place options
    end
end
# What the level the line is at offers for the word under the cursor, in
# {prefix}_offer, and whether fish is to add file names, in {prefix}_want_files.
function {prefix}_what
    {prefix}_scan
    set -g {prefix}_offer
    set -g {prefix}_want_files
    switch ${prefix}_level
{levels}    end
    # Options by their beginning only, as fish takes the options it knows of.
    if test ${prefix}_place = options
        set -l typed (string unescape -- ${prefix}_value)
        set -l length (string length -- "$typed")
        set -l kept
        for candidate in ${prefix}_offer
            test (string sub -l $length -- $candidate) = "$typed"; and set -a kept $candidate
        end
        set {prefix}_offer $kept
    end
end
function {prefix}_offers
    {prefix}_what
    set -q {prefix}_offer[1]; and printf '%s\n' ${prefix}_offer
end
function {prefix}_nofiles
    {prefix}_what
    not set -q {prefix}_want_files[1]
end
)";

ChainSyntax fish_chain(const std::string& prefix) {
  return {"if test $" + prefix + "_tally -lt ", "else if test $" + prefix + "_tally -lt ", "",
          "end"};
}

// What fish does for a value of a hint: a statement of a level's function.
std::string fish_hint(ValueHint hint, const std::string& prefix) {
  return filled(hint_completion(hint).fish, {{"{prefix}", prefix}});
}

// `set -a {prefix}_offer` with each text and its description, as fish reads
// a candidate, each after `lead` (a fish word) when given.
std::string fish_offer(const std::string& prefix,
                       const std::vector<std::pair<std::string, std::string>>& items,
                       const std::string& lead = "") {
  std::string s = "set -a " + prefix + "_offer";
  for (const auto& [text, description] : items) {
    s += " " + lead + fish_quote(text);
    if (!description.empty()) s += "\\t" + fish_quote(one_line(description));
  }
  return s;
}

std::vector<std::pair<std::string, std::string>> described(
    const std::vector<PossibleValue>& values) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& value : values) items.emplace_back(value.text, value.help);
  return items;
}

// `set -g NAME WORDS...`, each quoted for fish.
std::string fish_list(const std::string& name, const std::vector<std::string>& words) {
  return "set -g " + name + quoted_words(words, fish_quote) + "\n";
}

// The options a level offers: each that may be given again, and each other
// one unless one of its spellings was given at the level that declared it
// or at one below on the way to this level.
std::string fish_options(const std::string& prefix, const std::vector<Level>& levels,
                         std::size_t index) {
  const auto& level = levels[index];
  std::vector<std::size_t> path = level.path;
  path.push_back(index);
  std::string s;
  for (const auto& option : level.options) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& name : option.spellings()) {
      items.emplace_back(name, name == "--" + option.negation ? "" : option.help);
    }
    std::string unless;
    if (!option.repeatable) {
      for (const auto at : path) {
        if (at < option.from) continue;
        for (const auto& name : option.spellings()) {
          unless += "contains -- " + fish_quote(std::to_string(at) + ":" + name) + " $" + prefix +
                    "_used; or ";
        }
      }
    }
    s += "            " + unless + fish_offer(prefix, items) + "\n";
  }
  return s.empty() ? "            true\n" : s;
}

// The values a level offers for the value of each of its options.
std::string fish_option_values(const std::string& prefix, const Level& level, std::size_t index) {
  std::string s;
  for (const auto& option : level.options) {
    if (!option.takes_values) continue;
    std::vector<std::string> spellings;
    for (const auto& name : option.spellings())
      spellings.push_back(std::to_string(index) + ":" + name);
    s += std::string(s.empty() ? "            if" : "            else if") + " contains -- $" +
         prefix + "_option" + quoted_words(spellings, fish_quote) + "\n                " +
         (option.values.empty()
              ? fish_hint(option.hint, prefix)
              : fish_offer(prefix, described(option.values), "\"$" + prefix + "_lead\"")) +
         "\n";
  }
  return s.empty() ? "            true\n" : s + "            end\n";
}

// What a level offers where a value goes: before a lone "--" the
// subcommands' names and the positional's possible values, after it or at a
// level without subcommands what the positional takes.
std::string fish_level_values(const std::string& prefix, const Level& level) {
  const auto syntax = fish_chain(prefix);
  const auto full = [&](const std::string& indent) {
    return positional_chain(
        level.positionals, indent,
        [&](const Positional& positional) {
          return positional.values.empty() ? fish_hint(positional.hint, prefix)
                                           : fish_offer(prefix, described(positional.values));
        },
        "true", syntax);
  };
  if (level.subcommands.empty()) return full("            ");
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& sub : level.subcommands) names.emplace_back(sub.name, sub.about);
  std::string s = "            if not set -q " + prefix + "_no_options[1]\n                " +
                  fish_offer(prefix, names) + "\n";
  if (any_values(level.positionals)) {
    s += positional_chain(
        level.positionals, "                ",
        [&](const Positional& positional) {
          return positional.values.empty() ? std::string("true")
                                           : fish_offer(prefix, described(positional.values));
        },
        "true", syntax);
  }
  return s + "            else\n" + full("                ") + "            end\n";
}

std::string fish_script(const std::vector<Level>& levels, std::string_view program) {
  const auto prefix = "_" + completion_function_name(program);
  const std::string complete = "complete -c " + fish_quote(program);
  std::string s;
  s += "# fish completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  s += "\n";
  // The tables the reading of the line goes by, each entry "LEVEL:..."
  std::vector<std::string> names, below, takes, flags, values;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto at = std::to_string(i) + ":";
    for (const auto& sub : levels[i].subcommands) {
      names.push_back(at + sub.name);
      below.push_back(std::to_string(sub.level));
    }
    for (const auto& option : levels[i].options) {
      if (option.takes_values && !option.long_name.empty()) {
        takes.push_back(at + "--" + option.long_name);
      }
    }
    const auto letters = letters_of(levels[i]);
    for (const auto& letter : letters.flags) flags.push_back(at + letter);
    for (const auto& letter : letters.values) values.push_back(at + letter);
  }
  s += "# The subcommands' names and the levels they lead to; the long options that\n";
  s += "# take a value; the letters of flags and of options that take a value; the\n";
  s += "# spellings of the flags that end the parse.\n";
  s += fish_list(prefix + "_names", names);
  s += fish_list(prefix + "_next", below);
  s += fish_list(prefix + "_takes", takes);
  s += fish_list(prefix + "_switch_letters", flags);
  s += fish_list(prefix + "_value_letters", values);
  s += fish_list(prefix + "_stops", stop_spellings(levels));
  s += "set -e " + prefix + "_line\n";
  std::string dispatch;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto index = std::to_string(i);
    dispatch += "        case " + index + "\n            " + prefix + "_level" + index + " $" +
                prefix + "_place\n";
  }
  s += filled(kFishHelpers, {{"{prefix}", prefix}, {"{levels}", dispatch}});
  for (std::size_t i = 0; i < levels.size(); ++i) {
    s += "function " + prefix + "_level" + std::to_string(i) + " --argument-names place\n";
    s += "    switch $place\n";
    s += "        case options\n" + fish_options(prefix, levels, i);
    s += "        case option\n" + fish_option_values(prefix, levels[i], i);
    s += "        case value\n" + fish_level_values(prefix, levels[i]);
    s += "    end\nend\n";
  }
  s += complete + " -n " + fish_quote(prefix + "_nofiles") + " -f\n";
  s += complete + " -a " + fish_quote("(" + prefix + "_offers)") + "\n";
  return s;
}

}  // namespace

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
  const auto levels = levels_of(command);
  switch (shell) {
    case Shell::Bash:
      return bash_script(levels, program);
    case Shell::Zsh:
      return zsh_script(levels, program);
    case Shell::Fish:
      return fish_script(levels, program);
  }
  return fallible::fail(std::string("unknown shell"));
}

}  // namespace vennastrel::cli
