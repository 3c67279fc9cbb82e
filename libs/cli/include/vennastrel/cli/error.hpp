// Parse failures and display requests, as values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/color.hpp"
#include "vennastrel/cli/styled_text.hpp"

namespace vennastrel::cli {

class Command;

enum class ErrorKind {
  InvalidValue,             // a value outside the possible values, or a missing value
  UnknownArgument,          // an element read as an option that names none, or a surplus value
  InvalidSubcommand,        // a value where a subcommand is expected that names none
  InvalidUtf8,              // a value that must be text is not valid UTF-8
  TooFewValues,             // a run of values shorter than the argument's minimum
  TooManyValues,            // a value given to an argument that takes none
  ArgumentConflict,         // an argument given again where it may stand only once
  MissingRequiredArgument,  // a required argument absent after the whole parse
  MissingDependency,        // an argument given without one it requires
  MissingGroupMember,       // none of the members of a group that needs one
  MissingSubcommand,        // a command that requires a subcommand was given none
  ValueValidation,          // a value parser rejected the value with a reason
  ResponseFileUnreadable,   // a response file that cannot be opened or read
  ResponseFileLoop,         // a response file that includes itself, directly or through others
  ResponseFileTooDeep,      // response files nested beyond kMaxResponseFileDepth
  ResponseFileTooLarge,     // response files beyond kMaxResponseFileArguments, Bytes or Files
  DisplayHelp,              // not a failure: the rendered help was asked for
  DisplayVersion,           // not a failure: the rendered version text was asked for
};

std::string_view kind_name(ErrorKind kind);
inline bool is_display_request(ErrorKind kind) {
  return kind == ErrorKind::DisplayHelp || kind == ErrorKind::DisplayVersion;
}

// The facts an error states. Which of them are set depends on the kind.
struct ErrorFacts {
  std::string argument;              // display form of the argument concerned
  std::string prior_argument;        // for a conflict: the argument given earlier
  std::optional<std::string> value;  // the offending value (valid UTF-8); none for a missing one
  // For invalid UTF-8 in an argument: its place in the argument list, 1 for
  // the first after the program path (response files expanded), with `value`
  // the argument escaped (its invalid bytes as \xNN); 0 when the value came
  // from no argument.
  std::size_t position = 0;
  // A response file's errors, to keep errors small (every parse carries the
  // room for one): `value` holds the file's path, `prior_argument` the path
  // of the file whose line named it, empty for the command line.
  std::vector<std::string> valid_values;
  std::size_t min_values = 0;
  std::size_t actual_values = 0;
  // A value parser's reason; for a response file, the system's reason it
  // could not be read, or the limit that the expansion went past.
  std::string cause;
  std::vector<std::string> missing;    // display forms of missing arguments
  std::string variable;                // the environment variable the value came from, if any
  std::optional<std::string> message;  // a bare message stands in for all of the above
  // The arguments (by id) the usage line counts as used, for the kinds whose
  // usage shows what was given; none: the command's general usage, if any.
  std::optional<std::vector<std::string>> used;
  friend bool operator==(const ErrorFacts&, const ErrorFacts&) = default;
};

class Error {
 public:
  static Error invalid_value(std::string argument, std::string value,
                             std::vector<std::string> valid_values);
  // An option given without its value: of kind InvalidValue, without a value.
  // The empty text ("--jobs=", "--jobs ''") is a value, for invalid_value.
  static Error missing_value(std::string argument, std::vector<std::string> valid_values);
  static Error unknown_argument(std::string element);
  static Error invalid_utf8();
  // `argument`: the argument as given, quoted (diagnostic::quote_shortened); `position`: its place.
  static Error invalid_utf8_in(std::string argument, std::size_t position);
  static Error too_few_values(std::string argument, std::size_t min, std::size_t actual);
  static Error too_many_values(std::string argument, std::string value);
  static Error argument_conflict(std::string argument, std::string prior_argument);
  static Error missing_required(std::vector<std::string> missing);
  // `argument` was given without `required`.
  static Error missing_dependency(std::string argument, std::string required);
  // The group `group` needs one of `members` (display forms), and none was given.
  static Error missing_group_member(std::string group, std::vector<std::string> members);
  // `name`: what was given; `subcommands`: the names it could have been.
  static Error invalid_subcommand(std::string name, std::vector<std::string> subcommands);
  // `command`: the command path as usage lines show it ("tool remote").
  static Error missing_subcommand(std::string command, std::vector<std::string> subcommands);
  static Error value_validation(std::string argument, std::string value, std::string cause);
  // `cause`: the system's reason.
  static Error response_file_unreadable(std::string file, std::string named_in, std::string cause);
  static Error response_file_loop(std::string file, std::string named_in);
  static Error response_file_too_deep(std::string file, std::string named_in);
  // `limit`: the limit that the expansion went past, as a clause
  // ("an expansion opens at most 4096 files").
  static Error response_file_too_large(std::string file, std::string named_in, std::string limit);
  // An error whose whole statement is the message; it renders in the standard frame.
  static Error bare(ErrorKind kind, std::string message);
  static Error display(ErrorKind kind, StyledText text);

  ErrorKind kind() const { return kind_; }
  const ErrorFacts& facts() const { return facts_; }
  const std::optional<std::string>& suggestion() const { return suggestion_; }
  const std::vector<StyledText>& tips() const { return tips_; }
  // The titled usage line ("Usage: ..."), for the kinds that show one, once bound.
  const std::optional<StyledText>& usage() const { return usage_; }
  const std::string& help_flag() const { return help_flag_; }
  ColorChoice color() const { return color_; }

  // Each also on a temporary, which it gives back as one.
  Error& with_suggestion(std::string suggestion) &;
  Error& with_tip(StyledText tip) &;
  // The usage line will count these arguments (by id) as used.
  Error& with_usage(std::vector<std::string> used) &;
  // The value at fault came from this environment variable, not the command line.
  Error& with_environment_variable(std::string variable) &;
  Error&& with_suggestion(std::string suggestion) && {
    return std::move(with_suggestion(std::move(suggestion)));
  }
  Error&& with_tip(StyledText tip) && { return std::move(with_tip(std::move(tip))); }
  Error&& with_usage(std::vector<std::string> used) && {
    return std::move(with_usage(std::move(used)));
  }
  Error&& with_environment_variable(std::string variable) && {
    return std::move(with_environment_variable(std::move(variable)));
  }

  // Renders the error's facts for a frozen command: its styles, colour choice
  // and help flag, and for the kinds that show one, the usage line of
  // `program` (empty: the command's program name; after a parse, give the
  // parse's, Matches::program_name). A help or version request keeps its text.
  Error& bind(const Command& command, std::string_view program = {}) &;
  Error&& bind(const Command& command, std::string_view program = {}) && {
    return std::move(bind(command, program));
  }

  // The framed message, or for a display request the requested text.
  StyledText render() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  Error(ErrorKind kind, ErrorFacts facts) : kind_(kind), facts_(std::move(facts)) {}
  // The valid value closest to the given one, as the suggestion, if one is close.
  void suggest_similar();
  // A valid value equal to the given one but for case, as the suggestion, if there is one.
  void suggest_case_variant();

  ErrorKind kind_;
  ErrorFacts facts_;
  std::optional<std::string> suggestion_;
  std::vector<StyledText> tips_;
  std::optional<StyledText> usage_;
  std::optional<StyledText> display_;
  std::string help_flag_;
  ColorChoice color_ = ColorChoice::Auto;
  Styles styles_;
};

// One line: the kind and the plain rendered message, quoted.
std::string diagnostic_form(const Error& error);

// "error: message", the usage line and the pointer to the help, in the standard frame.
StyledText frame_error_message(std::string message, const Command& command,
                               std::string_view program = {});

}  // namespace vennastrel::cli
