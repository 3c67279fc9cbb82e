// The fish completion script: one function that fish asks for every candidate.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "completion_model.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli::detail::completion {
namespace {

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
  const auto statement = [&]() -> std::string_view {
    switch (offer_for(hint)) {
      case Offer::Directories:
        return "set -a {prefix}_offer \"${prefix}_lead\"(__fish_complete_directories "
               "${prefix}_value)";
      case Offer::Commands:
        // It reads "--name=" in the word itself.
        return "set -a {prefix}_offer (__fish_complete_command)";
      case Offer::Hosts:
        return "set -a {prefix}_offer \"${prefix}_lead\"(__fish_print_hostnames)";
      case Offer::Users:
        return "set -a {prefix}_offer \"${prefix}_lead\"(__fish_complete_users)";
      case Offer::Nothing:
        return "true";
      case Offer::Files:
        break;
    }
    return "set {prefix}_want_files 1";
  };
  return filled(statement(), {{"{prefix}", prefix}});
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

const ShellScript kFish{Shell::Fish, "fish", "fish completion script", fish_script};

}  // namespace vennastrel::cli::detail::completion
