// The zsh completion function: a #compdef file on fpath, or sourced.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "completion_model.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli::detail::completion {
namespace {

// The call for a value of a hint; empty for none.
std::string zsh_offer(ValueHint hint) {
  // Offer::Files breaks out to the final return, so it shares "_files" with any value outside the
  // listed enumerators. Offer::Nothing gives the empty string, which callers test for and replace
  // with a message or "return 1".
  switch (offer_for(hint)) {
    case Offer::Directories:
      return "_files -/";
    case Offer::Commands:
      return "_command_names -e";
    case Offer::Hosts:
      return "_hosts";
    case Offer::Users:
      return "_users";
    case Offer::Nothing:
      return "";
    case Offer::Files:
      break;
  }
  return "_files";
}

// zsh's _describe splits "item:description" at the first unescaped colon.
std::string describe_item(std::string_view item, std::string_view description) {
  // Only the item is escaped, because the split happens at the first unescaped colon and any later
  // colons stay in the description. Backslashes are doubled so that an item's own backslash cannot
  // escape the next character. Example: item "a:b" with help "Help" becomes a\:b:Help before
  // sh_quote.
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
    // Each entry is already shell-quoted, so joining with single spaces gives one array element
    // per value inside "values=( ... )".
    items += (items.empty() ? "" : " ") + describe_item(value.text, value.help);
  }
  return items;
}

// A zsh message, where "%" starts a prompt escape.
std::string zsh_message(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Doubling the percent sign makes _message show it literally: "50% done" becomes "50%% done".
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  return sh_quote(one_line(out));
}

std::string zsh_script(const std::vector<Level>& levels, std::string_view program) {
  const auto function = completion_function_name(program);
  std::string s;
  // The "#compdef" first line is what lets compinit autoload the file from fpath as the completion
  // for the program.
  s += "#compdef " + std::string(program) + "\n";
  s += "# zsh completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  // The returned text may be empty. In that case the "_group" normalising calls emitted below are
  // skipped, because no such helper function is defined.
  const auto group = group_function(levels, function, "(");
  s += group;
  s += function + "() {\n";
  // zsh arrays start at 1 and words[1] is the program itself, so the loop starts at 2. ${(Q)...}
  // removes the quoting the user typed. After "--", every later word counts as a positional value.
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
  // When the line holds one of these spellings, "return 1" offers nothing at all for the rest of
  // the line.
  if (const auto stops = stop_spellings(levels); !stops.empty()) {
    s += "      (" + case_pattern(stops) + ") return 1 ;;  # the parse ends there\n";
  }
  // While $awaiting is set, the word is consumed: it is neither counted nor recorded. The flag
  // then clears after that one word.
  s += R"(    esac
    if [[ -n $awaiting ]]; then
      awaiting=
      continue
    fi
)";
  if (!group.empty()) s += "    " + function + "_group $level \"$word\"; word=$REPLY\n";
  s += level_moves(levels, "(");
  // Options are recorded with any "=value" removed, so "--out=x" at level 1 is stored as
  // "1:--out". After the loop, for "--name=part" the option is taken from the cursor word and
  // compset -P strips up to the "=" so candidates match the value alone. Otherwise a non-option
  // cursor word completes the value of the previous word. After "--" no option is set.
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
  // "return ;;" passes on the status of the offered call. "return 1" after _message tells zsh
  // there were no matches, while the message still says what is expected.
  s += value_case(levels, "(", [](const Option& option) -> std::string {
    // Without a list of values, what the hint asks for; for free text
    // nothing, and the message says what is expected.
    if (option.values.empty()) {
      if (const auto call = zsh_offer(option.hint); !call.empty()) {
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
          const auto call = zsh_offer(positional.hint);
          return call.empty() ? "return 1" : call + "; return";
        },
        "return 1");
  };
  // For subcommand names, ret=0 marks success. In the second callback the positional list runs
  // with ":" as the no-op fallback and without returning, so subcommand names and positional
  // values are offered together and the branch ends with "return ret".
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
  // With no branches, no case is emitted and a cursor outside an option falls through to the
  // trailing _files.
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
  // An option is taken when it was given at a level at or below the one that declared it. A
  // spelling used at level 2 for an option declared at level 1 marks it taken (2 >= 1), while one
  // used at level 0 does not. An option is offered when it may be repeated or is not yet taken.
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
  // Autoloaded from fpath, the file's body runs as the function itself, so funcstack[1] is its
  // name and it completes at once. When the file is sourced, funcstack[1] differs and compdef
  // registers the function for the program instead.
  s += "if [[ ${funcstack[1]} == " + function + " ]]; then\n";
  s += "  " + function + " \"$@\"\n";
  s += "else\n";
  s += "  compdef " + function + " " + sh_quote(program) + "\n";
  s += "fi\n";
  return s;
}

}  // namespace

// Binds the shell kind, its name and description to zsh_script, the generator for this shell.
const ShellScript kZsh{Shell::Zsh, "zsh", "zsh completion function", zsh_script};

}  // namespace vennastrel::cli::detail::completion
