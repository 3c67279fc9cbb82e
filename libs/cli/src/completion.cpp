#include "cli/completion.hpp"

#include <vector>

#include "diagnostic/utf8.hpp"

namespace cli {
namespace {

// What completion needs to know of one option.
struct Option {
  std::string long_name;   // without dashes; may be empty
  std::string short_name;  // the letter; may be empty
  bool takes_values = false;
  bool repeatable = false;
  std::vector<PossibleValue> values;  // visible ones
  std::string help;
};

std::vector<Option> options_of(const Command& command) {
  std::vector<Option> options;
  for (const auto& arg : command.args()) {
    if (arg.is_positional() || arg.is_hidden()) continue;
    Option option;
    option.long_name = arg.long_name().value_or("");
    if (arg.short_name()) diagnostic::utf8::append(option.short_name, *arg.short_name());
    option.takes_values = arg.takes_values();
    option.repeatable = arg.action() == ArgAction::Append;
    for (const auto& value : arg.possible_values()) {
      if (!value.hidden) option.values.push_back(value);
    }
    option.help = arg.help();
    options.push_back(std::move(option));
  }
  return options;
}

std::vector<std::string> spellings(const Option& option) {
  std::vector<std::string> names;
  if (!option.long_name.empty()) names.push_back("--" + option.long_name);
  if (!option.short_name.empty()) names.push_back("-" + option.short_name);
  return names;
}

// A shell function name made of the program name's letters, digits and underscores.
std::string function_name(std::string_view program) {
  std::string name = "_";
  for (const char c : program) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name.push_back(word ? c : '_');
  }
  return name;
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

// A line of text for a description: line breaks and tabs become blanks.
std::string one_line(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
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

std::string case_pattern(const Option& option) {
  std::string pattern;
  for (const auto& name : spellings(option)) {
    if (!pattern.empty()) pattern.append("|");
    pattern.append(sh_quote(name));
  }
  return pattern;
}

// The bash and zsh scripts share their shape; these write the parts that
// differ only in the shell's own words.

// `case $option in ... esac`: a branch for each option that takes values,
// holding what `values` writes for it, then `finish`.
template <typename Values>
std::string value_branches(const std::vector<Option>& options, Values&& values,
                           std::string_view finish) {
  std::string s = "  case $option in\n";
  for (const auto& option : options) {
    if (!option.takes_values) continue;
    s += "    " + case_pattern(option) + ")\n" + values(option);
    s += "      " + std::string(finish) + "\n      ;;\n";
  }
  return s + "  esac\n";
}

// A line for each option that appends what `items` gives for it to `offered`,
// unless it may not repeat and `seen` holds for one of its spellings.
template <typename Items, typename Seen>
std::string offer_lines(const std::vector<Option>& options, Items&& items, Seen&& seen,
                        std::string_view open, std::string_view close) {
  std::string s;
  for (const auto& option : options) {
    if (option.repeatable) {
      s += "    offered+=(" + items(option) + ")\n";
      continue;
    }
    std::string test;
    for (const auto& name : spellings(option)) test += (test.empty() ? "" : " || ") + seen(name);
    s += "    " + std::string(open) + test + std::string(close) + " || offered+=(" + items(option) +
         ")\n";
  }
  return s;
}

// Completes file names at the cursor, as bash should for positionals.
constexpr const char* kBashFiles =
    "compopt -o filenames 2>/dev/null\n"
    "COMPREPLY=($(compgen -f -- \"$cur\"))\n";

// `lines` with every line indented by `indent` blanks.
std::string indented(std::string_view lines, std::size_t indent) {
  std::string out;
  for (std::size_t start = 0; start < lines.size();) {
    auto end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    out.append(indent, ' ').append(lines.substr(start, end - start)).append("\n");
    start = end + 1;
  }
  return out;
}

std::string bash_script(const std::vector<Option>& options, std::string_view program) {
  const auto function = function_name(program);
  std::string s;
  s += "# bash completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  s += function + "() {\n";
  s += "  local cur=${COMP_WORDS[COMP_CWORD]} prev= option= word i\n";
  s += "  local -a used=() offered=()\n";
  s += "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  s += "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  s += "    word=${COMP_WORDS[i]}\n";
  s += "    if [[ $word == -- ]]; then\n";
  s += indented(kBashFiles, 6);
  s += "      return 0\n";
  s += "    fi\n";
  s += "    used+=(\"${word%%=*}\")\n";
  s += "  done\n";
  s += "  # \"--option=value\" arrives as \"--option\" \"=\" \"value\" where \"=\" breaks words.\n";
  s += "  if [[ $cur == = ]]; then\n";
  s += "    option=$prev cur=\n";
  s += "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n";
  s += "    option=${COMP_WORDS[COMP_CWORD-2]}\n";
  s += "  elif [[ $cur == --*=* ]]; then\n";
  s += "    option=${cur%%=*} cur=${cur#*=}\n";
  s += "  elif [[ $cur != -?* ]]; then\n";
  s += "    option=$prev\n";
  s += "  fi\n";
  s += value_branches(
      options,
      [](const Option& option) -> std::string {
        if (option.values.empty()) return indented(kBashFiles, 6);
        std::string words;
        for (const auto& value : option.values) words += (words.empty() ? "" : " ") + value.text;
        return "      COMPREPLY=($(compgen -W " + sh_quote(words) + " -- \"$cur\"))\n";
      },
      "return 0");
  s += "  if [[ $cur == -* ]]; then\n";
  s += offer_lines(
      options,
      [](const Option& option) {
        std::string names;
        for (const auto& name : spellings(option))
          names += (names.empty() ? "" : " ") + sh_quote(name);
        return names;
      },
      [](const std::string& name) {
        return "\" ${used[*]} \" == *" + sh_quote(" " + name + " ") + "*";
      },
      "[[ ", " ]]");
  s += "    COMPREPLY=($(compgen -W \"${offered[*]}\" -- \"$cur\"))\n";
  s += "    return 0\n";
  s += "  fi\n";
  s += indented(kBashFiles, 2);
  s += "}\n";
  s += "complete -F " + function + " " + sh_quote(program) + "\n";
  return s;
}

std::string zsh_script(const std::vector<Option>& options, std::string_view program) {
  const auto function = function_name(program);
  std::string s;
  s += "#compdef " + std::string(program) + "\n";
  s += "# zsh completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  s += function + "() {\n";
  s += "  local cur=${words[CURRENT]} prev=${words[CURRENT-1]} option word\n";
  s += "  local -a used offered values\n";
  s += "  local i\n";
  s += "  for (( i = 2; i < CURRENT; i++ )); do\n";
  s += "    word=${words[i]}\n";
  s += "    if [[ $word == -- ]]; then\n";
  s += "      _files\n";
  s += "      return\n";
  s += "    fi\n";
  s += "    used+=(\"${word%%=*}\")\n";
  s += "  done\n";
  s += "  if [[ $cur == --*=* ]]; then\n";
  s += "    option=${cur%%=*}\n";
  s += "    compset -P '*='\n";
  s += "  elif [[ $cur != -?* ]]; then\n";
  s += "    option=$prev\n";
  s += "  fi\n";
  s += value_branches(
      options,
      [](const Option& option) -> std::string {
        if (option.values.empty()) return "      _files\n";
        std::string items;
        for (const auto& value : option.values) {
          items += (items.empty() ? "" : " ") + describe_item(value.text, value.help);
        }
        return "      values=(" + items + ")\n      _describe -t values 'value' values\n";
      },
      "return");
  s += "  if [[ $cur == -* ]]; then\n";
  s += offer_lines(
      options,
      [](const Option& option) {
        std::string items;
        for (const auto& name : spellings(option)) {
          items += (items.empty() ? "" : " ") + describe_item(name, option.help);
        }
        return items;
      },
      [](const std::string& name) { return "${used[(Ie)" + name + "]} > 0"; }, "(( ", " ))");
  s += "    _describe -t options 'option' offered\n";
  s += "    return\n";
  s += "  fi\n";
  s += "  _files\n";
  s += "}\n";
  s += "if [[ ${funcstack[1]} == " + function + " ]]; then\n";
  s += "  " + function + " \"$@\"\n";
  s += "else\n";
  s += "  compdef " + function + " " + sh_quote(program) + "\n";
  s += "fi\n";
  return s;
}

std::string fish_script(const std::vector<Option>& options, std::string_view program) {
  const auto prefix = "_" + function_name(program);
  const std::string quoted_program = fish_quote(program);
  std::string s;
  s += "# fish completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  s += "\n";
  s += "# Whether an option may be offered: never after a lone \"--\", and once only\n";
  s += "# unless it repeats; always while its own value is being completed.\n";
  s += "function " + prefix + "_may_offer --argument-names long short repeatable\n";
  s += "    set -l tokens (commandline -opc)\n";
  s += "    contains -- -- $tokens; and return 1\n";
  s += "    test -n \"$long\"; and test \"$tokens[-1]\" = \"--$long\"; and return 0\n";
  s += "    test -n \"$short\"; and test \"$tokens[-1]\" = \"-$short\"; and return 0\n";
  s += "    test -n \"$long\"; and string match -q -- \"--$long=*\" (commandline -ct); and return "
       "0\n";
  s += "    test \"$repeatable\" = yes; and return 0\n";
  s += "    for token in $tokens[2..-1]\n";
  s += "        test -n \"$long\"; and string match -q -- \"--$long\" \"$token\"; and return 1\n";
  s += "        test -n \"$long\"; and string match -q -- \"--$long=*\" \"$token\"; and return 1\n";
  s += "        test -n \"$short\"; and test \"$token\" = \"-$short\"; and return 1\n";
  s += "    end\n";
  s += "    return 0\n";
  s += "end\n";
  for (const auto& option : options) {
    if (option.values.empty()) continue;
    // One candidate a line, the description after a tab, as fish reads them.
    s += "function " + prefix + "_values" + function_name(option.long_name + option.short_name) +
         "\n";
    s += "    printf '%s\\n'";
    for (const auto& value : option.values) {
      s += " " + fish_quote(value.text);
      if (!value.help.empty()) s += "\\t" + fish_quote(one_line(value.help));
    }
    s += "\nend\n";
  }
  for (const auto& option : options) {
    std::string line = "complete -c " + quoted_program;
    line += " -n " +
            fish_quote(prefix + "_may_offer " + fish_quote(option.long_name) + " " +
                       fish_quote(option.short_name) + " " + (option.repeatable ? "yes" : "no"));
    if (!option.long_name.empty()) line += " -l " + fish_quote(option.long_name);
    if (!option.short_name.empty()) line += " -s " + fish_quote(option.short_name);
    if (!option.help.empty()) line += " -d " + fish_quote(one_line(option.help));
    if (option.takes_values && option.values.empty()) {
      line += " -r -F";
    } else if (option.takes_values) {
      line += " -x -a " + fish_quote("(" + prefix + "_values" +
                                     function_name(option.long_name + option.short_name) + ")");
    }
    s += line + "\n";
  }
  return s;
}

}  // namespace

std::string completion_script(Command& command, Shell shell, std::string_view program) {
  command.complete();
  const auto options = options_of(command);
  switch (shell) {
    case Shell::Bash:
      return bash_script(options, program);
    case Shell::Zsh:
      return zsh_script(options, program);
    case Shell::Fish:
      return fish_script(options, program);
  }
  return {};
}

}  // namespace cli
