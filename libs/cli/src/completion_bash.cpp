// The bash completion script: a function registered with `complete -F`.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "completion_model.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli::detail::completion {
namespace {

// The statement for a value of a hint: a mode of the final lookup, or nothing to offer.
std::string bash_offer(ValueHint hint) {
  switch (offer_for(hint)) {
    case Offer::Directories:
      return "mode=dirs";
    case Offer::Commands:
      return "mode=commands";
    case Offer::Hosts:
      return "mode=hosts";
    case Offer::Users:
      return "mode=users";
    case Offer::Nothing:
      return "return 0";
    case Offer::Files:
      break;
  }
  return "mode=files";
}

std::string bash_script(const std::vector<Level>& levels, std::string_view program) {
  const auto function = completion_function_name(program);
  std::string s;
  s += "# bash completion for " + std::string(program) +
       ", generated from its command-line declaration.\n";
  // Empty when no level has letters that group; the calls to the group function below are written
  // only when it is not, so the script never calls a function it lacks.
  const auto group = group_function(levels, function, "");
  s += group;
  s += "# The word as the command will receive it, in REPLY: quotes and backslashes\n";
  s += "# removed, nothing expanded. The quote it leaves open, if any, in `open`,\n";
  s += "# and in `before` what REPLY held when that quote opened.\n";
  // Example: for the word "a\$b with a leading double quote, the quote opens with before empty,
  // the backslash before "$" is dropped, and REPLY becomes a$b with open set to the double quote.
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
  // Example: with a single quote open, it's becomes it'\''s. With a double quote open, "\", quote,
  // "$" and "`" take a backslash. With none open, printf %q quotes the whole text.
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
  // COMP_CWORD is 0 while the program name itself is completed, and then there is no previous
  // word.
  s += "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  s += "  # The words before the cursor: the level of the command the line is at, the\n";
  s += "  # options given at each level (\"LEVEL:--name\") and the number of values\n";
  s += "  # given to the positionals of the last level.\n";
  // Word 0 is the program and the word under the cursor is left out, so only finished words move
  // the level or count as values.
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
  // The pattern is left out when no level has a flag that ends the parse.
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
  // Example: for "-vxp", where p takes a value, word becomes "-p", so the level moves see an
  // option that awaits the next word.
  if (!group.empty()) s += "    " + function + "_group $level \"$word\"; word=$REPLY\n";
  s += level_moves(levels, "");
  // Options are kept with any "=value" cut off, so "--out=x" at level 0 is recorded as "0:--out".
  // In the tail, the option whose value is under the cursor comes from the previous word, from the
  // word two back when "=" came between, or from the word itself for "--name=value", whose
  // "--name=" is kept in lead to go before each candidate.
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
  // Reduced by the group function too, so a value after "-vp" matches the branch for "LEVEL:-p".
  s += "  " + function + "_unquote \"$option\"; option=$REPLY\n";
  if (!group.empty()) s += "  " + function + "_group $level \"$option\"; option=$REPLY\n";
  s += "  " + function + "_unquote \"$raw\"; cur=$REPLY\n";
  // quoted_words puts a blank before each word; substr(1) drops the first.
  const auto words = [](const std::vector<PossibleValue>& values) {
    std::vector<std::string> texts;
    for (const auto& value : values) texts.push_back(value.text);
    return quoted_words(texts, sh_quote).substr(1);
  };
  // A branch with declared values lists them; without them, the hint sets a mode, or for Nothing
  // returns, so nothing is offered.
  s += value_case(levels, "", [&](const Option& option) -> std::string {
    if (option.values.empty()) return "      " + bash_offer(option.hint) + " ;;\n";
    return "      candidates=(" + words(option.values) + ") mode=words ;;\n";
  });
  // Used after a lone "--" and at levels without subcommands; a word past the last positional
  // offers nothing.
  const auto full = [&](const std::vector<Positional>& positionals, const std::string& indent) {
    return positional_chain(
        positionals, indent,
        [&](const Positional& positional) {
          return positional.values.empty()
                     ? bash_offer(positional.hint)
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
              // ":" keeps the branch a valid statement when the positional has no declared values.
              return positional.values.empty() ? std::string(":")
                                               : "candidates+=(" + words(positional.values) + ")";
            },
            ":");
      },
      full);
  // Empty when every level completes file names by default: mode stays empty, and the last branch
  // offers files.
  if (!branches.empty()) {
    s += "  # Where a value goes, the subcommands' names and what the positional takes.\n";
    s += "  if [[ -z $mode && ( -n $dashdash || $cur != -* ) ]]; then\n    case $level in\n" +
         branches + "    esac\n  fi\n";
  }
  std::string tables;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto table =
        option_table(levels[i].options, 0, [](const std::string&, const Option&) { return ""; });
    // Example: a single option with --verbose and -v, not repeatable, declared at level 0, gives
    // names=('--verbose' '-v') of=(0 0) again=(0) from=(0).
    tables += "      " + std::to_string(i) + ") names=(" + table.names + ") of=(" + table.of +
              ") again=(" + table.again + ") from=(" + table.from + ") ;;\n";
  }
  s += "  if [[ -z $mode && -z $dashdash && $cur == -* ]]; then\n";
  s += "    # Each spelling, the option it names, whether that option may be given again,\n";
  s += "    # and the level that declared it: given there or below, it is given.\n";
  s += "    local at\n    local -a names=() of=() again=() from=() taken=()\n";
  s += "    case $level in\n" + tables + "    esac\n";
  // A spelling given at the declaring level or below marks its option taken. Only options that may
  // be given again, or that are not taken, stay candidates.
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
  // Readline replaces only the text after the open quote, so the part that was in REPLY before the
  // quote opened is cut from the candidate.
  s += "        " + function + "_quote \"${word:${#before}}\"\n";
  s += "      else\n";
  s += "        " + function + "_quote \"$word\"\n";
  // lead puts back "--name=" for a value typed in the same word as its option.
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
  // The program name is single-quoted, so any character in it stands for itself.
  s += "complete -F " + function + " " + sh_quote(program) + "\n";
  return s;
}

}  // namespace

const ShellScript kBash{Shell::Bash, "bash", "bash completion script", bash_script};

}  // namespace vennastrel::cli::detail::completion
