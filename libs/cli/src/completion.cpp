#include "vennastrel/cli/completion.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "vennastrel/cli/help.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace cli {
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

  std::vector<std::string> spellings() const {
    std::vector<std::string> names;
    if (!long_name.empty()) names.push_back("--" + long_name);
    if (!short_name.empty()) names.push_back("-" + short_name);
    if (!negation.empty()) names.push_back("--" + negation);
    return names;
  }
};

std::vector<Option> options_of(const Command& command) {
  std::vector<Option> options;
  for (const auto& arg : command.args()) {
    if (arg.is_positional() || arg.is_hidden()) continue;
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
    option.repeatable = arg.action() == ArgAction::Append || arg.action() == ArgAction::Count ||
                        !option.negation.empty();
    // A flag that stands alone leaves nothing to add after it, as the help does.
    option.ends_parse = arg.action() == ArgAction::Help || arg.action() == ArgAction::Version ||
                        (arg.is_exclusive() && !arg.takes_values());
    for (const auto& value : arg.possible_values()) {
      if (!value.hidden && offerable(value.text)) option.values.push_back(value);
    }
    option.value_names = value_names_form(arg);
    option.hint = arg.value_hint();
    option.help = arg.help();
    options.push_back(std::move(option));
  }
  return options;
}

// One command of the tree: its options and its subcommands, by the names a
// shell can offer, each with the index of its own level.
struct Level {
  std::vector<Option> options;
  std::vector<std::pair<std::string, std::size_t>> subcommands;
  // What a positional takes, by the first positional's hint: most commands
  // have one kind of positional.
  ValueHint positional = ValueHint::Unknown;
};

ValueHint positional_hint(const Command& command) {
  for (const auto& arg : command.args()) {
    if (arg.is_positional() && !arg.is_hidden()) return arg.value_hint();
  }
  return ValueHint::Unknown;
}

// After `help`, the names of the subcommands of `command`, step by step
// down as in `tool help remote add`, and nothing once a name has none: the
// help subcommand takes names and no options.
std::size_t add_help_level(std::vector<Level>& levels, const Command& command) {
  const std::size_t index = levels.size();
  levels.push_back({{}, {}, ValueHint::Other});
  for (const Command* sub : displayed_subcommands(command)) {
    if (sub->is_help_subcommand() || !offerable(sub->name())) continue;
    const std::size_t below = add_help_level(levels, *sub);
    levels[index].subcommands.emplace_back(sub->name(), below);
  }
  return index;
}

std::size_t add_level(std::vector<Level>& levels, const Command& command) {
  const std::size_t index = levels.size();
  levels.push_back({options_of(command), {}, positional_hint(command)});
  for (const Command* sub : displayed_subcommands(command)) {
    if (!offerable(sub->name())) continue;
    const std::size_t below =
        sub->is_help_subcommand() ? add_help_level(levels, command) : add_level(levels, *sub);
    levels[index].subcommands.emplace_back(sub->name(), below);
  }
  return index;
}

// The command first, then each subcommand, depth first.
std::vector<Level> levels_of(const Command& command) {
  std::vector<Level> levels;
  add_level(levels, command);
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

// The spellings of the flags that end the parse: after them there is nothing to offer.
std::vector<std::string> stop_spellings(const std::vector<Option>& options) {
  std::vector<std::string> names;
  for (const auto& option : options) {
    if (!option.ends_parse) continue;
    for (const auto& name : option.spellings()) names.push_back(name);
  }
  return names;
}

// The option table the bash and zsh scripts share: every spelling, its entry
// for the shell, the option it names (counted from `first`), and for each
// option whether it may be given again; each a list of words for an array.
struct OptionTable {
  std::string names, items, of, again;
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
    ++index;
  }
  return table;
}

// What each shell does for a value of a hint, in one place so that the three
// agree: the bash statement (a mode of the final lookup, or nothing to offer),
// the zsh call (empty for none) and the fish arguments of `complete`.
struct HintCompletion {
  std::string bash, zsh, fish;
};

HintCompletion hint_completion(ValueHint hint) {
  switch (hint) {
    case ValueHint::Directory:
      return {"mode=dirs", "_files -/", " -x -a '(__fish_complete_directories)'"};
    case ValueHint::Command:
      return {"mode=commands", "_command_names -e", " -x -a '(__fish_complete_command)'"};
    case ValueHint::Hostname:
      return {"mode=hosts", "_hosts", " -x -a '(__fish_print_hostnames)'"};
    case ValueHint::User:
      return {"mode=users", "_users", " -x -a '(__fish_complete_users)'"};
    case ValueHint::Other:
    case ValueHint::Url:
      return {"return 0", "", " -x"};  // free text: nothing to offer
    case ValueHint::Unknown:
    case ValueHint::File:
    case ValueHint::Executable:
      break;
  }
  return {"mode=files", "_files", " -r -F"};
}

// The spellings of the flags that end the parse at any level.
std::vector<std::string> stop_spellings(const std::vector<Level>& levels) {
  std::vector<std::string> names;
  for (const auto& level : levels) {
    for (const auto& name : stop_spellings(level.options)) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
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
// at: a subcommand's name where no option awaits a value moves down, and an
// option that takes a value awaits the next word. Empty when nothing moves.
std::string level_moves(const std::vector<Level>& levels, std::string_view open) {
  std::string moves;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const auto& [name, below] : levels[i].subcommands) {
      moves += "        " + std::string(open) + level_pattern(i, {name}) +
               ") level=" + std::to_string(below) + " used=(); continue ;;\n";
    }
    for (const auto& option : levels[i].options) {
      if (option.takes_values) {
        moves += "        " + std::string(open) + level_pattern(i, option.spellings()) +
                 ") awaiting=1 ;;\n";
      }
    }
  }
  if (moves.empty()) return moves;
  return "    if [[ -n $awaiting ]]; then\n      awaiting=\n    else\n      case $level:$word "
         "in\n" +
         moves + "      esac\n    fi\n";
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
// the parse does. It adds "-v" and the like for each letter to the caller's
// `used`, so that an option given in a group is not offered again, and sets
// REPLY to "-p" for "-vxp", where v and x are flags and p takes a value that
// is the next word; otherwise to the word itself. Empty when no level has
// such letters.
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
      used+=("-$c")
      ((i == ${#word} - 1)) && REPLY=-$c
      return 0
    fi
    [[ $flags == *"$c"* ]] || return 0
    used+=("-$c")
  done
}
)";
}

std::string bash_script(const std::vector<Level>& levels, std::string_view program) {
  const auto function = completion_function_name(program);
  std::string s;
  s += "# bash completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  s += "# The word as the command will receive it, in REPLY: quotes and backslashes\n";
  s += "# removed, nothing expanded.\n";
  const auto group = group_function(levels, function, "");
  s += group;
  s += function + "_unquote() {\n";
  s += R"(  local word=$1 quote= c i
  REPLY=
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    case $quote$c in
      "''" | '""') quote= ;;
      \'?) REPLY+=$c ;;
      '"\') [[ ${word:i+1:1} == [\"\\\$\`] ]] && ((i += 1)); REPLY+=${word:i:1} ;;
      \"?) REPLY+=$c ;;
      \\) ((i += 1)); REPLY+=${word:i:1} ;;
      \' | \") quote=$c ;;
      *) REPLY+=$c ;;
    esac
  done
}
)";
  s += function + "() {\n";
  s += "  local raw=${COMP_WORDS[COMP_CWORD]} prev= option= lead= cur= mode= word i j REPLY\n";
  s += "  local level=0 awaiting=\n";
  s += "  local -a used=() candidates=()\n";
  s += "  COMPREPLY=()\n";
  s += "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  s += "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  s += "    " + function + "_unquote \"${COMP_WORDS[i]}\"\n";
  s += "    case $REPLY in\n";
  s += "      --) mode=files; break ;;\n";
  if (const auto stops = stop_spellings(levels); !stops.empty()) {
    s += "      " + case_pattern(stops) + ") return 0 ;;  # the parse ends there\n";
  }
  s += "    esac\n    word=$REPLY\n";
  if (!group.empty()) s += "    " + function + "_group $level \"$word\"; word=$REPLY\n";
  s += level_moves(levels, "");
  s += R"(    used+=("${REPLY%%=*}")
  done
  # "--option=value" arrives as "--option" "=" "value" where "=" breaks words.
  if [[ -n $mode ]]; then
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
  s += value_case(levels, "", [](const Option& option) -> std::string {
    if (option.values.empty()) return "      " + hint_completion(option.hint).bash + " ;;\n";
    std::vector<std::string> texts;
    for (const auto& value : option.values) texts.push_back(value.text);
    return "      candidates=(" + quoted_words(texts, sh_quote).substr(1) + ") mode=words ;;\n";
  });
  std::string tables, names;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto table =
        option_table(levels[i].options, 0, [](const std::string&, const Option&) { return ""; });
    tables += "      " + std::to_string(i) + ") names=(" + table.names + ") of=(" + table.of +
              ") again=(" + table.again + ") ;;\n";
    std::vector<std::string> subcommands;
    for (const auto& [name, below] : levels[i].subcommands) subcommands.push_back(name);
    if (!subcommands.empty()) {
      names += "      " + std::to_string(i) + ") candidates=(" +
               quoted_words(subcommands, sh_quote).substr(1) + ") mode=words ;;\n";
    } else if (levels[i].positional != ValueHint::Unknown &&
               levels[i].positional != ValueHint::File) {
      names += "      " + std::to_string(i) + ") " + hint_completion(levels[i].positional).bash +
               " ;;\n";
    }
  }
  if (!names.empty()) {
    s += "  # Where a value would go, the subcommands' names, or what the positionals take.\n";
    s += "  if [[ -z $mode && $cur != -* ]]; then\n    case $level in\n" + names +
         "    esac\n  fi\n";
  }
  s += "  if [[ -z $mode && $cur == -* ]]; then\n";
  s += "    # Each spelling, the option it names, and whether that option may be given again.\n";
  s += "    local -a names=() of=() again=() taken=()\n";
  s += "    case $level in\n" + tables + "    esac\n";
  s += R"(    for word in "${used[@]}"; do
      for ((j = 0; j < ${#names[@]}; j++)); do
        [[ $word == "${names[j]}" ]] && taken[of[j]]=1
      done
    done
    for ((j = 0; j < ${#names[@]}; j++)); do
      ((again[of[j]] || !taken[of[j]])) && candidates+=("${names[j]}")
    done
    mode=words
  fi
  # Inserted quoted, as file names are.
  compopt -o filenames 2>/dev/null
  if [[ $mode == words ]]; then
    # Declared texts: compared literally, never expanded.
    for word in "${candidates[@]}"; do
      [[ $word == "$cur"* ]] && COMPREPLY+=("$lead$word")
    done
  else
    # What the value hint asks for; file names by default.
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
  local REPLY
  local -a used names items of again taken offered values
  for (( i = 2; i < CURRENT; i++ )); do
    word=${(Q)words[i]}
    case $word in
      (--) _files; return ;;
)";
  if (const auto stops = stop_spellings(levels); !stops.empty()) {
    s += "      (" + case_pattern(stops) + ") return 1 ;;  # the parse ends there\n";
  }
  s += "    esac\n";
  if (!group.empty()) s += "    " + function + "_group $level \"$word\"; word=$REPLY\n";
  s += level_moves(levels, "(");
  s += R"(    used+=("${word%%=*}")
  done
  if [[ $cur == --*=* ]]; then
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
    std::string items;
    for (const auto& value : option.values) {
      items += (items.empty() ? "" : " ") + describe_item(value.text, value.help);
    }
    return "      values=(" + items +
           ")\n      _describe -t values 'value' values\n      return ;;\n";
  });
  std::string tables, names;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto table =
        option_table(levels[i].options, 1, [](const std::string& name, const Option& option) {
          return describe_item(name, option.help);
        });
    tables += "      (" + std::to_string(i) + ")\n        names=(" + table.names +
              ")\n        items=(" + table.items + ")\n        of=(" + table.of + ") again=(" +
              table.again + ") ;;\n";
    std::string items;
    for (const auto& [name, below] : levels[i].subcommands) {
      items += (items.empty() ? "" : " ") + describe_item(name, "");
    }
    if (!items.empty()) {
      names += "      (" + std::to_string(i) + ")\n        values=(" + items +
               ")\n        _describe -t commands 'command' values\n        return ;;\n";
    }
  }
  if (!names.empty()) {
    s += "  # Where a value would go, the subcommands' names.\n";
    s += "  if [[ $cur != -* ]]; then\n    case $level in\n" + names + "    esac\n  fi\n";
  }
  s += "  if [[ $cur == -* ]]; then\n";
  s += "    # Each spelling, its entry for _describe, the option it names, and whether\n";
  s += "    # that option may be given again.\n";
  s += "    case $level in\n" + tables + "    esac\n";
  s += R"(    for word in $used; do
      for (( j = 1; j <= $#names; j++ )); do
        [[ $word == "$names[j]" ]] && taken[of[j]]=1
      done
    done
    for (( j = 1; j <= $#names; j++ )); do
      (( again[of[j]] || ! taken[of[j]] )) && offered+=("$items[j]")
    done
    _describe -t options 'option' offered
    return
  fi
)";
  // What the positionals take, where the hint asks for other than files.
  std::string positionals;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto hint = levels[i].positional;
    if (hint == ValueHint::Unknown || hint == ValueHint::File) continue;
    const auto call = hint_completion(hint).zsh;
    positionals += "    (" + std::to_string(i) + ") " +
                   (call.empty() ? "return 1" : call + "; return") + " ;;\n";
  }
  if (!positionals.empty()) s += "  case $level in\n" + positionals + "  esac\n";
  s += "  _files\n}\n";
  s += "if [[ ${funcstack[1]} == " + function + " ]]; then\n";
  s += "  " + function + " \"$@\"\n";
  s += "else\n";
  s += "  compdef " + function + " " + sh_quote(program) + "\n";
  s += "fi\n";
  return s;
}

// The fish function that prints the possible values of `option`, one a line
// with the description after a tab, as fish reads them.
std::string fish_values_function(const std::string& prefix, std::size_t level,
                                 const Option& option) {
  return prefix + "_values" + std::to_string(level) +
         (option.long_name.empty() ? "_short" + completion_function_name(option.short_name)
                                   : "_long" + completion_function_name(option.long_name));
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

// The fish functions the completions' conditions call, named after {prefix}.
constexpr std::string_view kFishHelpers =
    R"(# Whether the parse has ended: a flag that shows the help or the version
# came before the cursor, and no lone "--" before it.
function {prefix}_stopped
    for token in (commandline -opc)[2..-1]
        test "$token" = --; and return 1
{stops}
    end
    return 1
end
# Whether TOKEN is "--LONG=...", LONG taken literally.
function {prefix}_sets --argument-names long token
    set -l parts (string split -m 1 = -- $token)
    test (count $parts) -eq 2; and test "$parts[1]" = "--$long"
end
# Whether an option may be offered: never after a lone "--" or the end of
# the parse, and once only unless it repeats; always while its own value is
# being completed.
function {prefix}_may_offer --argument-names long short repeatable takes_value
    set -l tokens (commandline -opc)
    contains -- -- $tokens; and return 1
    {prefix}_stopped; and return 1
{level}    if test "$takes_value" = yes
        test -n "$long"; and test "$tokens[-1]" = "--$long"; and return 0
        test -n "$short"; and test "$tokens[-1]" = "-$short"; and return 0
{awaits}        test -n "$long"; and {prefix}_sets $long (commandline -ct); and return 0
    end
    test "$repeatable" = yes; and return 0
    for token in $tokens[2..-1]
        test -n "$long"; and test "$token" = "--$long"; and return 1
        test -n "$long"; and {prefix}_sets $long $token; and return 1
        test -n "$short"; and test "$token" = "-$short"; and return 1
{group}    end
    return 0
end
)";

// The level of the command whose options the line is at: a subcommand's name
// where no option awaits a value moves down.
std::string fish_level_function(const std::string& prefix, const std::vector<Level>& levels) {
  std::string cases;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const auto& [name, below] : levels[i].subcommands) {
      cases += "            case " + fish_quote(std::to_string(i) + ":" + name) +
               "\n                set level " + std::to_string(below) + "\n";
    }
    for (const auto& option : levels[i].options) {
      if (!option.takes_values) continue;
      std::vector<std::string> spellings;
      for (const auto& name : option.spellings())
        spellings.push_back(std::to_string(i) + ":" + name);
      cases += "            case" + quoted_words(spellings, fish_quote) +
               "\n                set awaiting 1\n";
    }
  }
  std::string s = "function " + prefix + "_level\n    set -l level 0\n    set -l awaiting\n";
  s += "    for token in (commandline -opc)[2..-1]\n        test \"$token\" = --; and break\n";
  s += "        if test -n \"$awaiting\"\n            set awaiting\n            continue\n        "
       "end\n";
  if (!cases.empty()) s += "        switch \"$level:$token\"\n" + cases + "        end\n";
  s += "    end\n    echo $level\nend\n";
  return s;
}

// The fish function that prints the letters of the options a group of short
// letters gives at a level, one a line, as the parse reads it: flags, then at
// most one letter that takes a value. Empty when no level has such letters.
std::string fish_group_function(const std::string& prefix, const std::vector<Level>& levels) {
  std::string cases;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto letters = letters_of(levels[i]);
    if (letters.empty()) continue;
    cases += "        case " + std::to_string(i) + "\n";
    if (!letters.flags.empty()) {
      cases += "            set flags" + quoted_words(letters.flags, fish_quote) + "\n";
    }
    if (!letters.values.empty()) {
      cases += "            set values" + quoted_words(letters.values, fish_quote) + "\n";
    }
  }
  if (cases.empty()) return {};
  return "function " + prefix + R"(_group --argument-names level token
    string match -qr -- '^-[^-].' $token; or return
    set -l flags
    set -l values
    switch $level
)" + cases +
         R"(    end
    for c in (string split '' -- (string sub -s 2 -- $token))
        if contains -- $c $values
            echo $c
            return
        end
        contains -- $c $flags; or return
        echo $c
    end
end
)";
}

std::string fish_script(const std::vector<Level>& levels, std::string_view program) {
  const auto prefix = "_" + completion_function_name(program);
  const std::string quoted_program = fish_quote(program);
  const auto stops = stop_spellings(levels);
  std::string s;
  s += "# fish completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  s += "\n";
  const std::string stops_line =
      stops.empty()
          ? ""
          : "        contains -- $token" + quoted_words(stops, fish_quote) + "; and return 0\n";
  const auto group = fish_group_function(prefix, levels);
  s += filled(
      kFishHelpers,
      {{"{prefix}", prefix},
       {"{stops}\n", stops_line},
       {"{level}", group.empty() ? "" : "    set -l level (" + prefix + "_level)\n"},
       // A group that ends in the option's letter, such as "-vxp", awaits its value.
       {"{awaits}", group.empty() ? ""
                                  : "        test -n \"$short\"; and test (string sub -s -1 -- "
                                    "$tokens[-1]) = \"$short\"; and contains -- $short (" +
                                        prefix + "_group $level $tokens[-1]); and return 0\n"},
       {"{group}", group.empty() ? ""
                                 : "        test -n \"$short\"; and contains -- $short (" + prefix +
                                       "_group $level $token); and return 1\n"}});
  s += group;
  s += fish_level_function(prefix, levels);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const auto& option : levels[i].options) {
      if (option.values.empty()) continue;
      s += "function " + fish_values_function(prefix, i, option) + "\n";
      s += "    printf '%s\\n'";
      for (const auto& value : option.values) {
        s += " " + fish_quote(value.text);
        if (!value.help.empty()) s += "\\t" + fish_quote(one_line(value.help));
      }
      s += "\nend\n";
    }
  }
  s += "complete -c " + quoted_program + " -n " + fish_quote(prefix + "_stopped") + " -f\n";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string at_level = "test (" + prefix + "_level) = " + std::to_string(i) + "; and ";
    if (const auto hint = levels[i].positional;
        levels[i].subcommands.empty() && hint != ValueHint::Unknown && hint != ValueHint::File) {
      // What the positionals take, rather than files.
      s += "complete -c " + quoted_program + " -n " +
           fish_quote(at_level + "not " + prefix + "_stopped") + hint_completion(hint).fish + "\n";
    }
    if (!levels[i].subcommands.empty()) {
      // Where a value would go, the subcommands' names rather than files.
      std::vector<std::string> names;
      for (const auto& [name, below] : levels[i].subcommands) names.push_back(name);
      s += "complete -c " + quoted_program + " -n " +
           fish_quote(at_level + "not " + prefix + "_stopped") + " -f -a " +
           fish_quote(quoted_words(names, fish_quote).substr(1)) + "\n";
    }
    for (const auto& option : levels[i].options) {
      std::string line = "complete -c " + quoted_program;
      line += " -n " +
              fish_quote(at_level + prefix + "_may_offer " + fish_quote(option.long_name) + " " +
                         fish_quote(option.short_name) + " " + (option.repeatable ? "yes" : "no") +
                         " " + (option.takes_values ? "yes" : "no"));
      if (!option.long_name.empty()) line += " -l " + fish_quote(option.long_name);
      if (!option.short_name.empty()) line += " -s " + fish_quote(option.short_name);
      if (!option.help.empty()) line += " -d " + fish_quote(one_line(option.help));
      if (!option.negation.empty()) {
        s += "complete -c " + quoted_program + " -n " +
             fish_quote(at_level + prefix + "_may_offer " + fish_quote(option.negation) +
                        " '' yes no") +
             " -l " + fish_quote(option.negation) + "\n";
      }
      if (option.takes_values && option.values.empty()) {
        line += hint_completion(option.hint).fish;
      } else if (option.takes_values) {
        line += " -x -a " + fish_quote("(" + fish_values_function(prefix, i, option) + ")");
      }
      s += line + "\n";
    }
  }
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

}  // namespace cli
