/*
 * Builds and checks a Command's declaration before any parse. arg, group and subcommand collect
 * the declaration, and each aborts the program once the command is frozen. freeze_checking first
 * calls complete, which numbers the positionals, adds the built-in help and version flags, and
 * hands settings and copies of globals down to each subcommand. It then calls check, and any
 * declaration problem ends the program with one report. check covers the arguments, groups and
 * subcommands of one command and recurses into each subcommand, while problems runs the same
 * checks on a completed copy without freezing.
 */
#include "vennastrel/cli/command.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "actions.hpp"
#include "controls.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

// The last component of a program path, as a shell user would name the program.
std::string_view last_component(std::string_view path) {
  // Walks back over trailing slashes and "." components: "/usr/bin/tool/" and "./tool/." both give
  // "tool", while "a/.." and "/" give an empty name.
  while (!path.empty()) {
    const auto slash = path.find_last_of('/');
    const auto component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!component.empty() && component != ".")
      return component == ".." ? std::string_view() : component;
    if (slash == std::string_view::npos) break;
    path = path.substr(0, slash);
  }
  return {};
}

std::string in_quotes(std::string_view text) {
  return "'" + diagnostic::escaped(text) + "'";
}

// What an error a value parser returns says: its reason, or the first line
// of its message without "error: ".
std::string statement_of(const Error& error) {
  if (const auto* message = error.message()) return *message;
  if (const auto* invalid = error.facts<ValueValidation>()) return invalid->reason;
  auto text = plain_text(error_statement(error));
  // Only the text before the first line feed is kept, so the problem stays on one line of the
  // report.
  return text.substr(0, text.find('\n'));
}

using detail::Shows;
using detail::shows_text;

bool lists(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// What a declared text with a control character in it is told.
std::string control_in(std::string_view text) {
  return " holds the control character '" + detail::first_control(text) +
         "', which a terminal acts on rather than shows; styles come from the command's "
         "cli::Styles";
}

// Why no command line can give "--name", or the help show it; empty when nothing stops either.
std::string long_name_fault(std::string_view name) {
  // The checks run in this order, so a name that holds both '=' and a control character is told
  // only about the '='.
  if (name.empty()) return " cannot be given: '--' alone ends the options";
  if (name.find('=') != std::string_view::npos) {
    return " cannot be given: '=' ends a long name and starts its value";
  }
  if (name.find('\0') != std::string_view::npos) {
    return " cannot be given: no command line holds a NUL";
  }
  if (detail::holds_control(name)) return control_in(name);
  return {};
}

// The same for "-x".
std::string short_name_fault(char32_t letter) {
  if (letter == U'-') return " cannot be given: after '-' it reads as a long option";
  if (letter == U'=') return " cannot be given in a group: '=' after a letter starts its value";
  if (letter == U'\0') return " cannot be given: no command line holds a NUL";
  // Surrogates and values above U+10FFFF have no UTF-8 form; the C0 and C1 control ranges get the
  // control-character message instead.
  if ((letter >= 0xD800 && letter <= 0xDFFF) || letter > 0x10FFFF) {
    return " cannot be given: it is no Unicode character, and no text can hold it";
  }
  if (letter < 0x20 || (letter >= 0x7F && letter < 0xA0)) {
    std::string text;
    diagnostic::utf8::append(text, letter);
    return control_in(text);
  }
  return {};
}

// The flag that freeze() adds for the help or the version text, where the
// command declares none.
const Arg& built_in_help_flag(bool long_help_differs) {
  // Both forms are built once. complete picks the second when some long help differs, so that "-h"
  // points to "--help" only when "--help" shows more.
  static const Arg plain =
      Arg("help").long_name("help").short_name(U'h').action(ArgAction::Help).help("Print help");
  static const Arg with_long = Arg("help")
                                   .long_name("help")
                                   .short_name(U'h')
                                   .action(ArgAction::Help)
                                   .help("Print help (see more with '--help')")
                                   .long_help("Print help (see a summary with '-h')");
  return long_help_differs ? with_long : plain;
}

const Arg& built_in_version_flag() {
  static const Arg flag = Arg("version")
                              .long_name("version")
                              .short_name(U'V')
                              .action(ArgAction::Version)
                              .help("Print version");
  return flag;
}

const Arg& built_in_flag(Shows shows, bool long_help_differs) {
  return shows == Shows::Help ? built_in_help_flag(long_help_differs) : built_in_version_flag();
}

// The actions that may have a negation, as code names them: "ArgAction::SetTrue".
std::string negatable_actions() {
  // Built from the table, so the message names every negatable action: with only SetTrue marked
  // negatable, it reads "ArgAction::SetTrue".
  std::string names;
  for (const auto& action : detail::kActions) {
    if (!action.negatable) continue;
    if (!names.empty()) names += " or ";
    names.append("ArgAction::").append(action.name);
  }
  return names;
}

}  // namespace

std::string Command::program_name_of(std::string_view path) {
  const auto name = last_component(path);
  // Shown in every usage line: escaped, so that a program path cannot send
  // control sequences to the terminal.
  if (name.empty() || !diagnostic::utf8::is_valid(name)) return {};
  return diagnostic::escaped(name);
}

Command& Command::program_name(std::string_view path) {
  auto name = program_name_of(path);
  // An empty result, from a path such as "/" or from a name that is not valid UTF-8, leaves the
  // program name unset.
  return set(program_name_, name.empty() ? std::nullopt : std::optional(std::move(name)));
}

Command& Command::arg(Arg&& arg) {
  // abort_on_change ends the program, so nothing is added after freeze().
  if (frozen_) abort_on_change(&arg);
  // Options without a display order of their own are numbered in the order they are added;
  // positionals keep theirs unset.
  if (!arg.is_positional() && !arg.display_order()) arg.display_order(next_display_order_++);
  // Room for a typical command and the two flags that freeze() adds.
  if (args_.empty()) args_.reserve(8);
  // Only an argument with rare settings can have these.
  if (arg.rare_) {
    // Each of these only ever turns on: once any argument names a variable, a conflict or a
    // requirement, it stays set.
    reads_environment_ = reads_environment_ || !arg.rare_->env.empty();
    has_relations_ =
        has_relations_ || !arg.rare_->conflicts.empty() || !arg.rare_->requirements.empty();
  }
  args_.push_back(std::move(arg));
  return *this;
}

Command& Command::group(ArgGroup group) {
  if (frozen_) abort_on_change(nullptr);
  groups_.push_back(std::move(group));
  has_relations_ = true;
  return *this;
}

Command& Command::subcommand(Command sub) {
  if (frozen_) abort_on_change(nullptr);
  // A subcommand must arrive unfrozen, because freezing the parent is what completes it and hands
  // down its settings and globals.
  if (sub.frozen_) {
    std::fprintf(stderr,
                 "error: cannot add command %s to command %s as a subcommand: it is frozen; a "
                 "subcommand is frozen with its parent\n",
                 in_quotes(sub.name_).c_str(), in_quotes(name_).c_str());
    std::abort();
  }
  subcommands_.push_back(std::move(sub));
  return *this;
}

const Command* Command::added_help_subcommand() const {
  // No help subcommand is added to a command without subcommands, or to one that declares its own
  // "help".
  if (subcommands_.empty() || find_subcommand("help")) return nullptr;
  // One for every command: it is only ever rendered, with the path given.
  static const Command help = [] {
    Command command("help");
    command.about("Print this message or the help of the given subcommand(s)")
        .arg(Arg("subcommand")
                 .value_name("COMMAND")
                 .action(ArgAction::Append)
                 .help("The subcommand whose help to print"));
    command.help_subcommand_ = true;
    command.freeze<false>();
    return command;
  }();
  return &help;
}

const Command* Command::find_subcommand(std::string_view name) const {
  const auto it = std::find_if(subcommands_.begin(), subcommands_.end(),
                               [&](const Command& sub) { return sub.name_ == name; });
  return it == subcommands_.end() ? nullptr : &*it;
}

void Command::check_handle_type(const Arg& arg, const std::type_info& requested) {
  // Aborts when a handle asks for a type other than the one the argument stores, for example int
  // for a Count flag, which stores std::size_t.
  const auto& stored = stored_value_type(arg);
  if (requested != stored) detail::abort_on_type_mismatch(arg.id(), "handle", requested, stored);
}

Command& Command::freeze_checking(bool check_declaration) {
  // A second freeze returns at once; completing again would push a second set of global copies
  // into each subcommand.
  if (frozen_) return *this;
  complete();
  // With checks turned off, the declaration is only completed.
  const auto found = check_declaration ? check() : std::vector<DeclarationProblem>();
  if (!found.empty()) {
    // The report reads "error: the declaration of command 'tool' has 2 problems:", followed by
    // each message on its own line, indented by two spaces.
    std::string report = "error: the declaration of command " + in_quotes(name_) + " has " +
                         std::to_string(found.size()) +
                         (found.size() == 1 ? " problem:\n" : " problems:\n");
    for (const auto& problem : found) report += "  " + problem.message + "\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::abort();
  }
  frozen_ = true;
  // complete has already recursed into the subcommands, so here they are only marked frozen, all
  // the way down.
  if (!subcommands_.empty()) mark_frozen();
  return *this;
}

void Command::mark_frozen() {
  frozen_ = true;
  for (auto& sub : subcommands_) sub.mark_frozen();
}

std::vector<DeclarationProblem> Command::problems() const {
  // A frozen command is already complete. An unfrozen one is completed on a copy, so asking for
  // problems neither adds flags to it nor freezes it.
  if (frozen_) return check();
  Command completed = *this;
  completed.complete();
  return completed.check();
}

void Command::complete() {
  std::size_t index = 0;
  for (auto& arg : args_) {
    // Positionals are numbered from 1, in the order they were declared.
    if (arg.is_positional()) arg.index_ = ++index;
  }

  // The long help differs when there is a long about text, or when a visible argument has a long
  // help or a visible possible value with help of its own.
  long_help_differs_ =
      !long_about_.empty() || std::any_of(args_.begin(), args_.end(), [](const Arg& arg) {
        if (arg.is_hidden()) return false;
        if (!arg.long_help().empty()) return true;
        return std::any_of(
            arg.possible_values().begin(), arg.possible_values().end(),
            [](const PossibleValue& value) { return !value.hidden && !value.help.empty(); });
      });

  const auto declares = [&](Shows shows) {
    return std::any_of(args_.begin(), args_.end(),
                       [&](const Arg& arg) { return detail::action_of(arg).shows == shows; });
  };
  // The flags are copied from ones made once: a copy costs less than a build.
  const auto add_flag = [&](const Arg& flag) {
    // Names that another argument already has are dropped from the added flag: a command that uses
    // -h for a host gets a help flag with only --help.
    const bool long_taken = find_long(*flag.long_name()) != nullptr;
    const bool short_taken = find_short(*flag.short_name()) != nullptr;
    auto& added = args_.emplace_back(flag);
    if (long_taken) added.long_.reset();
    if (short_taken) added.short_.reset();
  };
  if (!declares(Shows::Help)) add_flag(built_in_flag(Shows::Help, long_help_differs_));
  // A version flag is added only when the command has a version text.
  if (!version_.empty() && !declares(Shows::Version)) {
    add_flag(built_in_flag(Shows::Version, long_help_differs_));
  }
  // A subcommand's copies of the globals above are among its arguments by now.
  has_exclusive_ =
      std::any_of(args_.begin(), args_.end(), [](const Arg& arg) { return arg.is_exclusive(); });

  // Each subcommand receives its settings before it completes itself, so what it inherits here
  // reaches its own subcommands in turn.
  for (auto& sub : subcommands_) {
    hand_down(sub);
    sub.complete();
  }
}

void Command::hand_down(Command& sub) const {
  // Only settings the subcommand leaves unset are inherited. The program name and the path are
  // always rebuilt from the parent's: "tool" with subcommand "add" gives "tool add".
  if (sub.version_.empty()) sub.version_ = version_;
  if (!sub.color_) sub.color_ = color_;
  if (!sub.styles_) sub.styles_ = styles_;
  if (!sub.term_width_) sub.term_width_ = term_width_;
  if (!sub.suggest_case_variants_) sub.suggest_case_variants_ = suggest_case_variants_;
  if (!sub.args_override_self_) sub.args_override_self_ = args_override_self_;
  sub.program_name_ = program_name() + " " + sub.name_;
  sub.path_ = command_path() + " " + sub.name_;
  // Globals go below as copies, after the subcommand's own options; the
  // help and version flags stay each command's own.
  for (const auto& arg : args_) {
    if (!arg.is_global() || arg.is_positional() || shows_text(arg)) continue;
    Arg copy = arg;
    copy.scope_ = Arg::Scope::Inherited;
    copy.required_ = false;  // given above or below, it is the declaring command that needs it
    // The copies get display orders after the subcommand's own options.
    copy.display_order_ = sub.next_display_order_++;
    sub.args_.push_back(std::move(copy));
  }
}

// The long form of the first argument that shows the help, else its short form; an empty text when
// no argument shows the help.
std::string Command::help_flag() const {
  for (const auto& arg : args_) {
    if (detail::action_of(arg).shows != Shows::Help) continue;
    if (arg.long_name()) return "--" + *arg.long_name();
    std::string flag = "-";
    diagnostic::utf8::append(flag, *arg.short_name());
    return flag;
  }
  return {};
}

const Arg* Command::find(std::string_view id) const {
  const auto it =
      std::find_if(args_.begin(), args_.end(), [&](const Arg& a) { return a.id() == id; });
  return it == args_.end() ? nullptr : &*it;
}

const Arg* Command::find_long(std::string_view name) const {
  const auto it = std::find_if(args_.begin(), args_.end(), [&](const Arg& a) {
    return a.long_name() && *a.long_name() == name;
  });
  return it == args_.end() ? nullptr : &*it;
}

const Arg* Command::find_short(char32_t letter) const {
  const auto it = std::find_if(args_.begin(), args_.end(),
                               [&](const Arg& a) { return a.short_name() == letter; });
  return it == args_.end() ? nullptr : &*it;
}

const Arg* Command::find_negation(std::string_view name) const {
  const auto it = std::find_if(args_.begin(), args_.end(), [&](const Arg& a) {
    // An empty name finds nothing here, even though every argument without a negation has an empty
    // one.
    return !a.negation().empty() && a.negation() == name;
  });
  return it == args_.end() ? nullptr : &*it;
}

// Checks of the completed declaration: a few comparisons for each pair of
// arguments and a parse of each default.
[[gnu::cold]] std::vector<DeclarationProblem> Command::check() const {
  std::vector<DeclarationProblem> found;
  // An argument by its id, and by the form the help shows where that differs:
  // two arguments may share the form that is at fault.
  const auto named = [](const Arg& arg) {
    const std::string form = display_form(arg);
    std::string text = "argument " + in_quotes(arg.id());
    // The form is added only where it says more than the id, as "--out <FILE>" does for id "out".
    if (!form.empty() && form != arg.id()) text += " (" + in_quotes(form) + ")";
    return text;
  };
  const auto problem = [&](const Arg& arg, const std::string& what) {
    found.push_back(
        {arg.id(), named(arg) + " of command " + in_quotes(command_path()) + ": " + what});
  };

  for (std::size_t j = 0; j < args_.size(); ++j) {
    const Arg& arg = args_[j];
    // Each pair is compared once, and the later argument is the one reported. The checks cover
    // ids, long names, negations against long names and against each other, and short names.
    for (std::size_t i = 0; i < j; ++i) {
      const Arg& earlier = args_[i];
      if (earlier.id() == arg.id()) problem(arg, "its id is also that of " + named(earlier));
      // Comparing the optionals alone would match two arguments without long names, so the later
      // one must have one.
      if (arg.long_name() && earlier.long_name() == arg.long_name()) {
        problem(arg, "its long name '--" + diagnostic::escaped(*arg.long_name()) +
                         "' is also that of " + named(earlier));
      }
      if (!arg.negation().empty()) {
        if (earlier.long_name() == arg.negation()) {
          problem(arg, "its negation '--" + diagnostic::escaped(arg.negation()) +
                           "' is also the long name of " + named(earlier));
        }
        if (earlier.negation() == arg.negation()) {
          problem(arg, "its negation '--" + diagnostic::escaped(arg.negation()) +
                           "' is also that of " + named(earlier));
        }
      }
      if (!earlier.negation().empty() && arg.long_name() == earlier.negation()) {
        problem(arg, "its long name '--" + diagnostic::escaped(*arg.long_name()) +
                         "' is also the negation of " + named(earlier));
      }
      if (arg.short_name() && earlier.short_name() == arg.short_name()) {
        problem(arg, "its short name " + in_quotes(display_name(arg)) + " is also that of " +
                         named(earlier));
      }
    }
  }

  // A default is tried here only where the text alone decides: against the
  // possible values, and through a pure parser. Any other parser may look at
  // the world (a file that a later line names instead), and parses the
  // default when a parse uses it.
  for (const auto& arg : args_) {
    if (arg.defaults().empty() || !arg.takes_values()) continue;
    const auto& possible = arg.possible_values();
    const ValueParser& parser = effective_value_parser(arg);
    // One set of values takes every default, as a parse of all of them would.
    auto values = parser.make_values();
    for (const auto& text : arg.defaults()) {
      const bool listed =
          possible.empty() || std::any_of(possible.begin(), possible.end(),
                                          [&](const PossibleValue& v) { return v.text == text; });
      if (!listed) {
        problem(arg, "its default value " + in_quotes(text) + " is not among its possible values");
      } else if (!parser.is_pure()) {
        continue;
      } else if (auto error = parser.parse_into(*this, arg, text, values)) {
        problem(arg, "its default value " + in_quotes(text) +
                         " is rejected by its value parser: " + statement_of(*error));
      }
    }
  }

  // Names and texts come first, then flags, the environment and relations, then positionals, and
  // finally the subcommands. The report follows this order.
  check_names_and_texts(found, problem);
  check_flags_environment_and_relations(found, problem);

  // A later positional that no value can reach. A positional that
  // accumulates, one value or more a run, takes every value the required
  // positionals after it leave, however the values are split by options; one
  // that takes any number of values in one run ends its run only at an
  // option. A required positional always takes its share.
  const bool has_option = std::any_of(args_.begin(), args_.end(), [](const Arg& arg) {
    // Help and version flags end the parse, so they do not count as options that could split a run
    // of positional values.
    return !arg.is_positional() && !shows_text(arg);
  });
  const Arg* absorbing = nullptr;
  for (const auto& arg : args_) {
    if (!arg.is_positional() || shows_text(arg)) continue;
    if (absorbing && !arg.is_required()) {
      problem(arg, "no value can reach it: " + named(*absorbing) + " before it takes them all");
    }
    // Example: a positional with Append takes one value a run, so it takes all that are left; an
    // optional positional after it is reported, while a required one after it is not.
    const bool takes_all = (arg.accumulates() && arg.num_values().min <= 1) ||
                           (arg.num_values().max == unbounded && !has_option);
    // Only the first absorbing positional is kept, and each later optional positional is reported
    // against it.
    if (!absorbing && takes_all) absorbing = &arg;
  }

  // The flags freeze() adds take the names no other argument has; a flag that
  // shows the help or the version with neither name cannot be asked for.
  for (const auto& arg : args_) {
    if (!shows_text(arg) || !arg.is_positional()) continue;
    // "help" or "version", as the flag freeze() adds is named.
    const Arg& built_in = built_in_flag(detail::action_of(arg).shows, false);
    const std::string& text = built_in.id();
    const Arg* by_long = find_long(*built_in.long_name());
    const Arg* by_letter = find_short(*built_in.short_name());
    // When both built-in names are taken, the message says by which arguments; otherwise the
    // argument only needs a name of its own.
    if (by_long && by_letter) {
      problem(arg, "the " + text + " flag has no name left: '--" + *built_in.long_name() +
                       "' is taken by " + named(*by_long) + " and " +
                       in_quotes(display_name(*by_letter)) + " by " + named(*by_letter));
    } else {
      problem(arg, "a flag that shows the " + text + " needs a long or a short name");
    }
  }
  for (const auto& arg : args_) {
    if (arg.is_global() && arg.is_positional()) {
      problem(arg, "a global argument must be an option: a positional's values are the command's");
    }
  }
  // Subcommand problems follow this command's own problems in the report.
  check_subcommands(found);
  return found;
}

// Names that a command line can give and texts that a terminal shows as
// they are. A subcommand's copy of a global is checked where it is declared.
template <typename Problem>
[[gnu::cold]] void Command::check_names_and_texts(std::vector<DeclarationProblem>& found,
                                                  const Problem& problem) const {
  // Command texts are reported under the command's name rather than an argument's.
  const auto command_text = [&](const std::string& text, const char* what) {
    if (!detail::holds_control(text)) return;
    found.push_back(
        {name_, "command " + in_quotes(command_path()) + ": its " + what + control_in(text)});
  };
  command_text(about_, "about text");
  command_text(long_about_, "long about text");
  command_text(after_help_, "after-help text");
  command_text(version_, "version");
  for (const auto& arg : args_) {
    // A copy of a global is checked where it is declared, so a name at fault is reported once.
    if (arg.is_inherited_global()) continue;
    if (arg.long_name()) {
      if (const auto fault = long_name_fault(*arg.long_name()); !fault.empty()) {
        problem(arg, "its long name '--" + diagnostic::escaped(*arg.long_name()) + "'" + fault);
      }
    }
    if (!arg.negation().empty()) {
      if (const auto fault = long_name_fault(arg.negation()); !fault.empty()) {
        problem(arg, "its negation '--" + diagnostic::escaped(arg.negation()) + "'" + fault);
      }
    }
    if (arg.short_name()) {
      if (const auto fault = short_name_fault(*arg.short_name()); !fault.empty()) {
        std::string letter = "-";
        diagnostic::utf8::append(letter, *arg.short_name());
        problem(arg, "its short name " + in_quotes(letter) + fault);
      }
    }
    const auto text = [&](const std::string& declared, const std::string& what) {
      if (detail::holds_control(declared)) problem(arg, "its " + what + control_in(declared));
    };
    text(arg.help(), "help");
    text(arg.long_help(), "long help");
    text(arg.help_heading(), "help heading");
    for (const auto& name : arg.value_names()) text(name, "value name");
    for (const auto& value : arg.defaults()) text(value, "default value");
    for (const auto& value : arg.possible_values()) {
      text(value.text, "possible value");
      text(value.help, "help of a possible value");
    }
  }
}

template <typename Problem>
[[gnu::cold]] void Command::check_flags_environment_and_relations(
    std::vector<DeclarationProblem>& found, const Problem& problem) const {
  for (const auto& arg : args_) {
    if (const auto& negation = arg.negation(); !negation.empty()) {
      const auto shown = "its negation '--" + diagnostic::escaped(negation) + "'";
      if (!detail::action_of(arg).negatable) {
        problem(arg, shown + " needs a flag that is on or off (" + negatable_actions() + ")");
      } else if (!arg.long_name()) {
        problem(arg, shown + " needs a long name beside it");
      }
    }
    if (const auto& variable = arg.env(); !variable.empty()) {
      const auto shown = "its environment variable " + in_quotes(variable);
      // The two-byte view keeps the NUL; a C string would end before it.
      if (variable.find_first_of(std::string_view("=\0", 2)) != std::string::npos) {
        problem(arg, shown + " cannot be set: a name has no '=' and no NUL");
      } else if (shows_text(arg)) {
        problem(arg, shown + " has nothing to give: the flag shows a text");
      } else if (arg.num_values().min > 1) {
        problem(arg, shown + " gives one value, and it takes at least " +
                         std::to_string(arg.num_values().min));
      }
    }
    // Unknown ids are reported even for copies of globals, since the ids are looked up among this
    // command's arguments.
    for (const auto& id : arg.conflicts_with()) {
      if (!find(id))
        problem(arg, "it conflicts with " + in_quotes(id) + ", which names no argument");
    }
    for (const auto& id : arg.requires_()) {
      if (!find(id)) problem(arg, "it requires " + in_quotes(id) + ", which names no argument");
    }
    // Relations that no command line can meet; a subcommand's copy of a
    // global has them where it is declared.
    if (arg.is_inherited_global()) continue;
    // All these pointers point into args_, so their order is declaration order. When two required
    // arguments name each other, only the later one reports the conflict.
    for (const auto& id : arg.conflicts_with()) {
      const Arg* other = find(id);
      // find returns the first argument with an id, so an argument that names its own id is found
      // here.
      if (other == &arg) {
        problem(arg, "it conflicts with itself: no command line can give it");
      } else if (other && arg.is_required() && other->is_required() &&
                 !(other < &arg && lists(other->conflicts_with(), arg.id()))) {
        // Once for two that name each other.
        problem(arg, "it conflicts with " + in_quotes(id) +
                         ", and both are required: no command line can give both or leave "
                         "either out");
      }
    }
    for (const auto& id : arg.requires_()) {
      const Arg* other = find(id);
      if (!other || other == &arg) continue;
      // A conflict named on either side is enough to make the requirement impossible.
      if (lists(arg.conflicts_with(), id) || lists(other->conflicts_with(), arg.id())) {
        problem(arg, "it requires " + in_quotes(id) +
                         " and the two conflict: no command line can give it");
      }
      if (arg.is_exclusive()) {
        problem(arg, "it stands alone (exclusive) and requires " + in_quotes(id) +
                         ", which can never stand beside it");
      }
    }
    if (arg.is_exclusive() && arg.is_required()) {
      problem(arg, "it is required and stands alone (exclusive): no other argument could be given");
    }
  }
  for (std::size_t j = 0; j < groups_.size(); ++j) {
    const ArgGroup& group = groups_[j];
    const auto where = [&](const std::string& what) {
      found.push_back({group.id(), "group " + in_quotes(group.id()) + " of command " +
                                       in_quotes(name_) + ": " + what});
    };
    // The checks below go on even for an empty group, so one group can give several problems.
    if (group.members().empty()) where("it has no members");
    std::vector<const Arg*> required;
    for (const auto& id : group.members()) {
      const Arg* member = find(id);
      if (!member) {
        where("its member " + in_quotes(id) + " names no argument");
        continue;
      }
      if (member->is_required()) required.push_back(member);
      // The next checks concern only a group that allows one member.
      if (!group.allows_one_only()) continue;
      for (const auto& needed : member->requires_()) {
        // In group {a, b} that allows one member, a requiring b means a can never be given.
        if (needed != id && lists(group.members(), needed)) {
          where("its member " + in_quotes(id) + " requires its member " + in_quotes(needed) +
                ", and it allows one only: no command line can give " + in_quotes(id));
        }
      }
    }
    // Only the first two required members are named, however many there are.
    if (group.allows_one_only() && required.size() > 1) {
      where("its members " + in_quotes(required[0]->id()) + " and " + in_quotes(required[1]->id()) +
            " are both required, and it allows one only: no command line can give both");
    }
    // A repeated group id is reported against the later group.
    for (std::size_t i = 0; i < j; ++i) {
      if (groups_[i].id() == group.id()) where("its id is also that of an earlier group");
    }
  }
}

// Each subcommand's name must be one word that a line can give, apart from
// its siblings'; then each subcommand's own checks.
[[gnu::cold]] void Command::check_subcommands(std::vector<DeclarationProblem>& found) const {
  for (std::size_t j = 0; j < subcommands_.size(); ++j) {
    const Command& sub = subcommands_[j];
    const auto problem = [&](const std::string& what) {
      found.push_back({sub.name_, "subcommand " + in_quotes(sub.name_) + " of command " +
                                      in_quotes(command_path()) + ": " + what});
    };
    // A scalar up to and including the space, or a C1 control, breaks the word: "add item" and ""
    // both fail.
    bool one_word = !sub.name_.empty() && diagnostic::utf8::is_valid(sub.name_);
    if (one_word) {
      diagnostic::utf8::for_each(sub.name_, [&](const diagnostic::utf8::Piece& piece) {
        if (piece.scalar <= U' ' || (piece.scalar >= 0x7F && piece.scalar < 0xA0)) {
          one_word = false;
        }
      });
    }
    if (!one_word) problem("its name must be one word of valid UTF-8 without blanks");
    // This is checked apart from the one-word check, so "-x" gets only this message, and "-x y"
    // gets both.
    if (sub.name_.starts_with('-')) problem("its name starts with '-' and would read as an option");
    for (std::size_t i = 0; i < j; ++i) {
      if (subcommands_[i].name_ == sub.name_) problem("its name is also that of an earlier one");
    }
    // Each subcommand's own problems follow its name problems, so problems from deeper commands
    // come after their parent's.
    const auto below = sub.check();
    found.insert(found.end(), below.begin(), below.end());
  }
}

void Command::abort_unfrozen() const {
  std::fprintf(stderr,
               "error: command %s is parsed or rendered before freeze(); freeze it once its "
               "declaration is complete\n",
               in_quotes(name_).c_str());
  std::abort();
}

void Command::abort_on_change(const Arg* added) const {
  // Adding an argument names it and its form; any other change after freeze() names only the
  // command.
  const std::string what = added ? "cannot add argument " + in_quotes(added->id()) + " (" +
                                       in_quotes(display_form(*added)) + ") to"
                                 : "cannot change";
  std::fprintf(stderr, "error: %s command %s after freeze()\n", what.c_str(),
               in_quotes(name_).c_str());
  std::abort();
}

std::string diagnostic_form(const DeclarationProblem& problem) {
  // Both fields are quoted by diagnostic::quote, so the form shows exactly what the texts hold.
  return "DeclarationProblem(" + diagnostic::quote(problem.argument) + ", " +
         diagnostic::quote(problem.message) + ")";
}

std::ostream& operator<<(std::ostream& out, const DeclarationProblem& problem) {
  return out << diagnostic_form(problem);
}

}  // namespace vennastrel::cli
