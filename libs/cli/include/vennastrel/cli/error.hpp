// Parse failures and display requests, as values: each holds the facts of
// its kind and knows nothing of the command or of how it is shown. Their
// texts come from one renderer (vennastrel/cli/error_text.hpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/styled_text.hpp"

namespace vennastrel::cli {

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

// The facts of each kind, one struct a kind. An argument is named by its
// display form ("--width <PIXELS>") where the message names it, and by its
// id where the usage line shows it. What came from outside (values,
// elements, paths) is valid UTF-8, ill-formed bytes replaced by U+FFFD.

struct InvalidValue {
  static constexpr ErrorKind kind = ErrorKind::InvalidValue;
  std::string argument;
  std::optional<std::string> value;  // none: an option given without its value
  std::vector<std::string> possible_values;
  std::optional<std::string> suggestion;  // the possible value most like the one given
  friend bool operator==(const InvalidValue&, const InvalidValue&) = default;
};

// Where on the line an unknown argument stood.
enum class UnknownForm {
  LongName,       // "--name" or "--name=value" names no option
  ShortLetter,    // the first letter of "-abc" names none
  LetterInGroup,  // a later letter of "-abc" names none, after letters that do
  SurplusValue,   // a value that no positional takes
};

struct UnknownArgument {
  static constexpr ErrorKind kind = ErrorKind::UnknownArgument;
  // What names nothing: "--name" (without a value attached), "-x", or the value.
  std::string argument;
  std::string element;  // the whole element of the line that holds it
  UnknownForm form = UnknownForm::SurplusValue;
  std::optional<std::string> suggestion;  // a declared name like it, as written ("--name", "-x")
  // The option, as the line named it ("--tag", "-t"), that awaited its first
  // value where the element stands, when the element is a value it may take.
  std::string value_of;
  std::vector<std::string> used;  // the arguments (by id) the usage line shows as given
  friend bool operator==(const UnknownArgument&, const UnknownArgument&) = default;
};

struct InvalidSubcommand {
  static constexpr ErrorKind kind = ErrorKind::InvalidSubcommand;
  std::string name;                      // what was given
  std::vector<std::string> subcommands;  // the names it could have been, in the help's order
  std::optional<std::string> suggestion;
  friend bool operator==(const InvalidSubcommand&, const InvalidSubcommand&) = default;
};

struct InvalidUtf8 {
  static constexpr ErrorKind kind = ErrorKind::InvalidUtf8;
  // The argument as messages show a text from outside: quoted, its ill-formed
  // bytes as \xNN, shortened beyond a few kilobytes (diagnostic::quote_shortened),
  // and its place in the argument list, 1 for the first after the program path
  // (response files expanded); empty and 0 when the value came from no argument.
  std::string argument;
  std::size_t position = 0;
  friend bool operator==(const InvalidUtf8&, const InvalidUtf8&) = default;
};

struct TooFewValues {
  static constexpr ErrorKind kind = ErrorKind::TooFewValues;
  std::string argument;
  std::size_t min_values = 0;
  std::size_t actual_values = 0;
  friend bool operator==(const TooFewValues&, const TooFewValues&) = default;
};

struct TooManyValues {
  static constexpr ErrorKind kind = ErrorKind::TooManyValues;
  std::string argument;
  std::string value;
  friend bool operator==(const TooManyValues&, const TooManyValues&) = default;
};

struct ArgumentConflict {
  static constexpr ErrorKind kind = ErrorKind::ArgumentConflict;
  std::string argument;  // the later one
  std::string prior;     // the one given earlier: the same for one given twice
  // The environment variables that gave them, for those the environment gave.
  std::string variable;
  std::string prior_variable;
  // For a conflict between two arguments, those (by id) the usage line shows
  // as given, the globals given above included; none for one given twice.
  std::vector<std::string> used;
  friend bool operator==(const ArgumentConflict&, const ArgumentConflict&) = default;
};

struct MissingRequiredArgument {
  static constexpr ErrorKind kind = ErrorKind::MissingRequiredArgument;
  std::vector<std::string> missing;  // display forms
  // The arguments (by id) the usage line shows as given: those the line gave,
  // in order, and the missing ones.
  std::vector<std::string> used;
  friend bool operator==(const MissingRequiredArgument&, const MissingRequiredArgument&) = default;
};

struct MissingDependency {
  static constexpr ErrorKind kind = ErrorKind::MissingDependency;
  std::string argument;  // given without `required`
  std::string required;
  std::string variable;           // the environment variable that gave `argument`, if one did
  std::vector<std::string> used;  // those the line gave and the one required
  friend bool operator==(const MissingDependency&, const MissingDependency&) = default;
};

struct MissingGroupMember {
  static constexpr ErrorKind kind = ErrorKind::MissingGroupMember;
  std::string group;                 // its id
  std::vector<std::string> members;  // display forms of the visible ones
  std::vector<std::string> used;     // those the line gave
  friend bool operator==(const MissingGroupMember&, const MissingGroupMember&) = default;
};

struct MissingSubcommand {
  static constexpr ErrorKind kind = ErrorKind::MissingSubcommand;
  std::string command;  // the command path as usage lines show it ("tool remote")
  std::vector<std::string> subcommands;
  friend bool operator==(const MissingSubcommand&, const MissingSubcommand&) = default;
};

struct ValueValidation {
  static constexpr ErrorKind kind = ErrorKind::ValueValidation;
  std::string argument;
  std::string value;
  std::string reason;  // the value parser's
  friend bool operator==(const ValueValidation&, const ValueValidation&) = default;
};

// Each response-file error names the file and the file whose line named it,
// empty for the command line.
struct ResponseFileUnreadable {
  static constexpr ErrorKind kind = ErrorKind::ResponseFileUnreadable;
  std::string file;
  std::string named_in;
  std::string reason;  // the system's
  friend bool operator==(const ResponseFileUnreadable&, const ResponseFileUnreadable&) = default;
};

struct ResponseFileLoop {
  static constexpr ErrorKind kind = ErrorKind::ResponseFileLoop;
  std::string file;
  std::string named_in;
  friend bool operator==(const ResponseFileLoop&, const ResponseFileLoop&) = default;
};

struct ResponseFileTooDeep {
  static constexpr ErrorKind kind = ErrorKind::ResponseFileTooDeep;
  std::string file;
  std::string named_in;
  friend bool operator==(const ResponseFileTooDeep&, const ResponseFileTooDeep&) = default;
};

// The limit of an expansion that it went past (vennastrel/cli/response_file.hpp).
enum class ResponseFileLimit {
  Arguments,  // kMaxResponseFileArguments
  Bytes,      // kMaxResponseFileBytes
  Files,      // kMaxResponseFiles
};

struct ResponseFileTooLarge {
  static constexpr ErrorKind kind = ErrorKind::ResponseFileTooLarge;
  std::string file;
  std::string named_in;
  ResponseFileLimit limit = ResponseFileLimit::Arguments;
  friend bool operator==(const ResponseFileTooLarge&, const ResponseFileTooLarge&) = default;
};

// A request holds the text asked for, rendered by the parse that found it.
struct DisplayHelp {
  static constexpr ErrorKind kind = ErrorKind::DisplayHelp;
  StyledText text;
  friend bool operator==(const DisplayHelp&, const DisplayHelp&) = default;
};

struct DisplayVersion {
  static constexpr ErrorKind kind = ErrorKind::DisplayVersion;
  StyledText text;
  friend bool operator==(const DisplayVersion&, const DisplayVersion&) = default;
};

// An error: its kind, the facts of that kind, and the few facts any kind
// may have: where it was found and where the value at fault came from. One
// pointer to them, so that every parse result, which has room for an error,
// stays small, and an error moves for nothing.
class Error {
 public:
  // An error of the kind of `facts`, one of the structs above.
  template <typename Facts>
  requires requires { Facts::kind; }
  explicit Error(Facts facts);

  // For value parsers. A value outside the possible values, with the most
  // similar one as the suggestion, if one is similar enough.
  static Error invalid_value(std::string argument, std::string value,
                             std::vector<std::string> possible_values);
  // An option given without its value: of kind InvalidValue, without a value.
  // The empty text ("--jobs=", "--jobs ''") is a value, for invalid_value.
  static Error missing_value(std::string argument, std::vector<std::string> possible_values);
  // A value that is not valid UTF-8; the parse names the argument that holds it.
  static Error invalid_utf8();
  static Error value_validation(std::string argument, std::string value, std::string reason);
  // An error whose whole statement is the message, in place of the facts of its kind.
  static Error bare(ErrorKind kind, std::string message);

  Error(const Error& other);
  Error(Error&& other) noexcept : kind_(other.kind_), box_(other.box_) { other.box_ = nullptr; }
  Error& operator=(const Error& other);
  Error& operator=(Error&& other) noexcept;
  ~Error();

  ErrorKind kind() const { return kind_; }
  // The facts, when the error is of their kind and states them (not bare); else null.
  template <typename Facts>
  const Facts* facts() const {
    return static_cast<const Facts*>(facts_of(Facts::kind));
  }
  template <typename Facts>
  Facts* facts() {
    return static_cast<Facts*>(const_cast<void*>(facts_of(Facts::kind)));
  }
  // The message of a bare error; else null.
  const std::string* message() const;

  // Where the parse found it: the program name its usage lines show (the
  // file name of the program path, Matches::program_name of the command
  // parsed) and the subcommands from that command down to the one it
  // concerns. Empty for an error made outside a parse.
  const std::string& program() const;
  const std::vector<std::string>& subcommand_path() const;
  // The value at fault came from this environment variable, or is a default
  // of this argument (display form), not the command line's; empty otherwise.
  const std::string& environment_variable() const;
  const std::string& default_of() const;

  // Each also on a temporary, which it gives back as one.
  Error& found_in(std::string program, std::vector<std::string> subcommand_path) &;
  Error& with_environment_variable(std::string variable) &;
  Error& with_default_of(std::string argument) &;
  Error&& found_in(std::string program, std::vector<std::string> subcommand_path) && {
    return std::move(found_in(std::move(program), std::move(subcommand_path)));
  }
  Error&& with_environment_variable(std::string variable) && {
    return std::move(with_environment_variable(std::move(variable)));
  }
  Error&& with_default_of(std::string argument) && {
    return std::move(with_default_of(std::move(argument)));
  }

  friend bool operator==(const Error& a, const Error& b);

 private:
  struct Box;
  Error(ErrorKind kind, Box* box) : kind_(kind), box_(box) {}
  const void* facts_of(ErrorKind kind) const;
  Box& box();

  ErrorKind kind_;
  Box* box_;  // null only once moved from
};

// The statement of the error ("invalid value 'x' for '--mode <MODE>'"),
// without "error: ", its tips and what a command adds (error_text renders
// the whole message for a command).
StyledText error_statement(const Error& error, const Styles& styles = {});

// One line: the kind and the plain statement with its tips, quoted.
std::string diagnostic_form(const Error& error);

}  // namespace vennastrel::cli
