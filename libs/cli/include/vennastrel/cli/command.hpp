// A declared command: its identity, its arguments and how it renders.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "vennastrel/cli/arg.hpp"
#include "vennastrel/cli/arg_group.hpp"
#include "vennastrel/cli/color.hpp"
#include "vennastrel/cli/environment.hpp"
#include "vennastrel/cli/error.hpp"
#include "vennastrel/cli/matches.hpp"
#include "vennastrel/cli/styled_text.hpp"
#include "vennastrel/fallible/result.hpp"

namespace vennastrel::cli {

// A mistake in a declaration: two arguments with one name, a default its
// argument rejects, an argument no command line can reach. The message names
// the argument by id and display form, and the command.
struct DeclarationProblem {
  std::string argument;  // the id of the argument concerned
  std::string message;
  friend bool operator==(const DeclarationProblem&, const DeclarationProblem&) = default;
};
std::string diagnostic_form(const DeclarationProblem& problem);
std::ostream& operator<<(std::ostream& out, const DeclarationProblem& problem);

class Command;

namespace detail {
// Whether the translation unit that includes this has assertions on; a
// constant of its own in each (internal linkage).
#ifdef NDEBUG
constexpr bool kAssertionsOn = false;
#else
constexpr bool kAssertionsOn = true;
#endif

// The command as its help shows it when a help text (an about text, an
// argument's help, a possible value's) holds a control character: a copy
// with each such character escaped, so that the terminal shows it rather than
// acts on it and the wrap counts what is shown; nothing when no text holds
// one, as is nearly always so.
std::optional<Command> with_controls_escaped(const Command& command);
}  // namespace detail

// Whether and to what width the help is wrapped (Command::wrap_help).
enum class HelpWrap { Never, Columns, Terminal };

class Command {
 public:
  explicit Command(std::string name) : name_(std::move(name)) {}

  Command& version(std::string version) { return set(version_, std::move(version)); }
  Command& about(std::string text) { return set(about_, std::move(text)); }
  Command& long_about(std::string text) { return set(long_about_, std::move(text)); }
  // Text shown after the argument sections of the help.
  Command& after_help(std::string text) { return set(after_help_, std::move(text)); }
  // The colour choice, the styles and the width the help is laid out to. A
  // subcommand has its parent's unless it sets its own; one it sets stays,
  // the default value included.
  Command& color(ColorChoice choice) { return set(color_, choice); }
  Command& styles(Styles styles) { return set(styles_, std::move(styles)); }
  Command& term_width(std::size_t columns) { return set(term_width_, columns); }
  // Wraps the help to `columns` (see help_text_at_width): its texts break at
  // blanks, each further line under the column its text starts at; the width
  // takes term_width's place in the layout. A command that asks neither for
  // this nor for wrap_help_to_terminal() has its help never wrapped.
  Command& wrap_help(std::size_t columns) {
    set(help_wrap_, HelpWrap::Columns);
    return set(help_wrap_columns_, columns);
  }
  // The same to the width of the terminal the help goes to, found when the
  // help is rendered (cli::terminal_width).
  Command& wrap_help_to_terminal() { return set(help_wrap_, HelpWrap::Terminal); }
  // Whether an element "@PATH" of the argument list stands for the arguments
  // in the file at PATH (vennastrel/cli/response_file.hpp tells how); off
  // unless asked for, and then the parse of a list without one costs a look
  // at each element's first byte.
  Command& response_files(bool yes = true) { return set(response_files_, yes); }
  // Whether an error suggests first a declared name or value that equals the
  // one typed but for the case of its ASCII letters ("--JOBS": "--jobs"),
  // ahead of the most similar one; on unless turned off. A subcommand has its
  // parent's choice unless it makes its own.
  Command& suggest_case_variants(bool yes = true) { return set(suggest_case_variants_, yes); }
  // Whether a second occurrence of any of its arguments replaces the first
  // (Arg::overrides_self) rather than being a conflict; off unless asked for.
  // A subcommand has its parent's choice unless it makes its own.
  Command& args_override_self(bool yes = true) { return set(args_override_self_, yes); }
  // The program name that usage lines show when a parse names none (no
  // program path, or one without a usable file name) and outside a parse;
  // the command name unless set. Given a path, its file name.
  Command& program_name(std::string_view path);
  // Options without a display position of their own are numbered in the order they are added.
  // A declaration built in place moves in whole; a named one is copied.
  Command& arg(Arg&& arg);
  Command& arg(const Arg& arg) { return this->arg(Arg(arg)); }
  // Adds the argument and gives back a handle that reads its values as T.
  // The values must be of type T: a flag's are bool, an argument that takes
  // values has its value parser's type, text by default. Declaring a handle of
  // another type is a programming fault, found on every run: it stops the
  // process at once with a message naming the argument and both types.
  template <typename T>
  ArgHandle<T> arg(Arg&& declared) {
    check_handle_type(declared, typeid(T));
    ArgHandle<T> handle(declared.id());
    arg(std::move(declared));
    return handle;
  }
  template <typename T>
  ArgHandle<T> arg(const Arg& declared) {
    return arg<T>(Arg(declared));
  }
  // Adds a group of arguments, checked as its rule says once the command line is read.
  Command& group(ArgGroup group);

  // Adds a subcommand, with arguments, texts and subcommands of its own; it is
  // completed, checked and frozen with this command. A value that names one
  // where no option awaits a value chooses it, and the rest of the line is
  // its own. A subcommand without a version has its parent's. A command with
  // subcommands has a `help` subcommand unless it declares one: `tool help
  // remote add` shows the help of `tool remote add`. Adding a frozen command
  // is a programming fault, as is any change after freeze().
  Command& subcommand(Command sub);
  // Whether a line must choose one of the subcommands.
  Command& subcommand_required(bool yes = true) { return set(subcommand_required_, yes); }
  // The position among its siblings in the parent's help, the manual page and
  // the completions; without one, the position of its declaration.
  Command& display_order(std::size_t position) { return set(display_order_, position); }

  // Completes the declaration (numbers the positionals, adds the help and
  // version flags it lacks), checks it and freezes it; later calls do nothing.
  // Parsing and rendering read a frozen declaration only, and never change
  // it, so that one declaration serves any number of parses at once. A
  // declaration with problems is a programming fault: freeze() writes them
  // all to standard error and stops the process. Changing the declaration
  // after it, or parsing or rendering it before, stops the process in every
  // build.
  // The checks (those of problems()) cost about a tenth of a typical parse,
  // so they run where the caller's translation unit has assertions on (no
  // NDEBUG), as assert() does; under NDEBUG freeze() checks nothing.
  // `run_checks` chooses. Two specialisations rather than one inline body
  // that differs between builds, so that each caller links to its own.
  template <bool run_checks = detail::kAssertionsOn>
  Command& freeze() {
    return freeze_checking(run_checks);
  }
  bool is_frozen() const { return frozen_; }
  // Every problem freeze() stops at, for the declaration as freeze() would
  // complete it, whatever the build; neither freezes nor stops.
  std::vector<DeclarationProblem> problems() const;
  // Stops the process, naming the command, unless it is frozen.
  void expect_frozen() const {
    if (!frozen_) abort_unfrozen();
  }

  // Parses the argument list; the first element is the program path and is
  // only looked at for the name shown in usage lines (see Matches::program_name).
  fallible::Result<Matches, Error> try_parse(std::span<const std::string> arguments) const;
  fallible::Result<Matches, Error> try_parse(int argc, const char* const* argv) const;
  // The same, reading the arguments' environment variables from `environment`
  // rather than from the process's environment.
  fallible::Result<Matches, Error> try_parse(std::span<const std::string> arguments,
                                             const Environment& environment) const;
  fallible::Result<Matches, Error> try_parse(int argc, const char* const* argv,
                                             const Environment& environment) const;

  const std::string& name() const { return name_; }
  const std::string& version() const { return version_; }
  const std::string& about() const { return about_; }
  const std::string& long_about() const { return long_about_; }
  const std::string& after_help() const { return after_help_; }
  ColorChoice color() const { return color_.value_or(ColorChoice::Auto); }
  const Styles& styles() const { return styles_ ? *styles_ : kDefaultStyles; }
  std::size_t term_width() const { return term_width_.value_or(kDefaultTermWidth); }
  HelpWrap help_wrap() const { return help_wrap_; }
  // For HelpWrap::Columns.
  std::size_t help_wrap_columns() const { return help_wrap_columns_; }
  bool response_files() const { return response_files_; }
  bool suggests_case_variants() const { return suggest_case_variants_.value_or(true); }
  bool args_override_self() const { return args_override_self_.value_or(false); }
  const std::vector<Arg>& args() const { return args_; }
  const std::vector<ArgGroup>& groups() const { return groups_; }
  // Whether an argument names an environment variable, and whether any
  // relation or group is declared, so that a parse without them does not
  // look for them.
  bool reads_environment() const { return reads_environment_; }
  bool has_relations() const { return has_relations_; }
  // Whether an argument stands alone (Arg::exclusive); decided by freeze().
  bool has_exclusive() const { return has_exclusive_; }
  // In declaration order.
  const std::vector<Command>& subcommands() const { return subcommands_; }
  const Command* find_subcommand(std::string_view name) const;
  // The `help` subcommand of a command that has subcommands but declares no
  // `help`, shared by all such commands; else null. The help lists it last.
  const Command* added_help_subcommand() const;
  bool is_subcommand_required() const { return subcommand_required_; }
  const std::optional<std::size_t>& display_order() const { return display_order_; }
  // Whether this is the added `help` subcommand.
  bool is_help_subcommand() const { return help_subcommand_; }
  // The names from the top command down to this one, blank-separated, as the
  // version text shows them: "tool remote add"; the name for a top command.
  const std::string& command_path() const { return path_.empty() ? name_ : path_; }
  // Whether the long help shows more than the short one; decided by freeze().
  bool long_help_differs() const { return long_help_differs_; }
  const std::string& program_name() const { return program_name_ ? *program_name_ : name_; }
  // The long option names as written, the help flag's included.
  std::string help_flag() const;

  const Arg* find(std::string_view id) const;
  const Arg* find_long(std::string_view name) const;
  const Arg* find_short(char32_t letter) const;
  // The flag whose negation is `name`.
  const Arg* find_negation(std::string_view name) const;

  friend bool operator==(const Command&, const Command&) = default;

 private:
  friend std::optional<Command> detail::with_controls_escaped(const Command& command);
  template <typename Field, typename Value>
  Command& set(Field& field, Value&& value) {
    if (frozen_) abort_on_change(nullptr);
    field = std::forward<Value>(value);
    return *this;
  }
  static void check_handle_type(const Arg& arg, const std::type_info& requested);
  // The file name of a program path as usage lines show it; empty when it has none.
  static std::string program_name_of(std::string_view path);
  // try_parse of a list that names response files.
  fallible::Result<Matches, Error> try_parse_expanded(std::span<const std::string> arguments,
                                                      const Environment& environment) const;
  Command& freeze_checking(bool check);
  void complete();
  // Gives a subcommand what it has of this command before it completes itself.
  void hand_down(Command& sub) const;
  std::vector<DeclarationProblem> check() const;
  template <typename Problem>
  void check_names_and_texts(std::vector<DeclarationProblem>& found, const Problem& problem) const;
  template <typename Problem>
  void check_flags_environment_and_relations(std::vector<DeclarationProblem>& found,
                                             const Problem& problem) const;
  void check_subcommands(std::vector<DeclarationProblem>& found) const;
  void mark_frozen();
  [[noreturn]] void abort_unfrozen() const;
  [[noreturn]] void abort_on_change(const Arg* added) const;

  std::string name_;
  std::string version_;
  std::string about_;
  std::string long_about_;
  std::string after_help_;
  // Unset until the command sets them: a subcommand has its parent's choice
  // unless it makes its own, the default included.
  std::optional<ColorChoice> color_;
  std::optional<Styles> styles_;
  static constexpr Styles kDefaultStyles{};
  static constexpr std::size_t kDefaultTermWidth = 100;
  std::optional<std::size_t> term_width_;
  HelpWrap help_wrap_ = HelpWrap::Never;
  std::size_t help_wrap_columns_ = 0;
  bool response_files_ = false;
  std::optional<bool> suggest_case_variants_;
  std::optional<bool> args_override_self_;
  std::vector<Arg> args_;
  std::vector<ArgGroup> groups_;
  std::size_t next_display_order_ = 0;
  bool frozen_ = false;
  bool long_help_differs_ = false;
  bool reads_environment_ = false;
  bool has_relations_ = false;
  bool has_exclusive_ = false;
  std::optional<std::string> program_name_;
  std::vector<Command> subcommands_;
  bool subcommand_required_ = false;
  std::optional<std::size_t> display_order_;
  bool help_subcommand_ = false;
  std::string path_;
};

}  // namespace vennastrel::cli
