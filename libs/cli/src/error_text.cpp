/*
 * Turns an Error into the styled text shown to the user. That text is an "error:" statement for
 * the kind, tips that suggest corrections or say where a value came from, the usage line for the
 * kinds that show one, and a pointer to the help flag. The text is built against the subcommand
 * the error concerns, found by walking the error's subcommand path, and that subcommand's styles
 * colour the parts. Help and version requests return their prepared text unchanged.
 * diagnostic_form gives an uncoloured, kind-named form without a command, and frame_error_message
 * wraps a plain message as a bare error to reuse the same layout.
 */
#include "vennastrel/cli/error_text.hpp"

#include "vennastrel/cli/help.hpp"
#include "vennastrel/cli/response_file.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

const std::vector<std::string> kNoneUsed;

void append_argument(StyledText& out, const Styles& styles, const std::string& argument) {
  // Only the name takes the literal style; the quotes stay plain.
  out.append("'").append(styles.literal, argument).append("'");
}

// "response file "PATH"", and where it was named when a file named it.
template <typename Facts>
void append_response_file(StyledText& out, const Facts& facts) {
  // Both paths come from outside, so they are quoted and shortened like any long external text.
  out.append("response file ").append(diagnostic::quote_shortened(facts.file));
  if (!facts.named_in.empty()) {
    out.append(" named in ").append(diagnostic::quote_shortened(facts.named_in));
  }
}

// " from the environment variable 'NAME'", for a value that came from there.
void append_variable(StyledText& out, const Styles& styles, const std::string& variable) {
  // An empty name means the value did not come from the environment.
  if (variable.empty()) return;
  out.append(" from the environment variable ");
  append_argument(out, styles, variable);
}

// The display forms, one an indented line.
void append_lines(StyledText& out, const Styles& styles, const std::vector<std::string>& forms) {
  for (const auto& form : forms) out.append("\n  ").append(styles.literal, form);
}

// "\n  [TITLE: a, b, c]" in the valid-value style.
void append_list(StyledText& out, const Styles& styles, std::string_view title,
                 const std::vector<std::string>& values) {
  // An empty list adds nothing. Example: title "possible values" with ["a","b"] gives "\n
  // [possible values: a, b]".
  if (values.empty()) return;
  out.append("\n  [").append(title).append(": ");
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(styles.valid, values[i]);
  }
  out.append("]");
}

// Values come from outside, of any length: a line of a response file can be megabytes.
std::string quoted(const std::string& value) {
  return diagnostic::quote_shortened(value);
}

std::string limit_clause(ResponseFileLimit limit) {
  switch (limit) {
    case ResponseFileLimit::Arguments:
      return "an expansion holds at most " + std::to_string(kMaxResponseFileArguments) +
             " arguments";
    case ResponseFileLimit::Bytes:
      return "an expansion reads at most " + std::to_string(kMaxResponseFileBytes) + " bytes";
    case ResponseFileLimit::Files:
      break;
  }
  // Files breaks out to this return, which also covers any value outside the listed enumerators.
  return "an expansion opens at most " + std::to_string(kMaxResponseFiles) + " files";
}

void append_statement(StyledText& out, const Error& error, const Styles& s) {
  // A bare message replaces the kind's statement completely. states_variable and usage_of make the
  // same check first.
  if (const auto* message = error.message()) {
    out.append(*message);
    return;
  }
  const auto& variable = error.environment_variable();
  switch (error.kind()) {
    case ErrorKind::InvalidValue: {
      const auto& f = *error.facts<InvalidValue>();
      // A nullopt value comes from Error::missing_value. The variable is named only in the other
      // branch, when a value was given.
      if (!f.value) {
        out.append("a value is required for ");
        append_argument(out, s, f.argument);
        out.append(" but none was supplied");
      } else {
        out.append("invalid value ").append(quoted(*f.value)).append(" for ");
        append_argument(out, s, f.argument);
        append_variable(out, s, variable);
      }
      // The possible values are listed in both cases.
      append_list(out, s, "possible values", f.possible_values);
      return;
    }
    case ErrorKind::UnknownArgument: {
      const auto& f = *error.facts<UnknownArgument>();
      out.append("unexpected argument ").append(quoted(f.argument)).append(" found");
      return;
    }
    case ErrorKind::InvalidSubcommand: {
      const auto& f = *error.facts<InvalidSubcommand>();
      out.append("unrecognized subcommand ").append(quoted(f.name));
      return;
    }
    case ErrorKind::MissingSubcommand: {
      const auto& f = *error.facts<MissingSubcommand>();
      append_argument(out, s, f.command);
      out.append(" requires a subcommand but one was not provided");
      append_list(out, s, "subcommands", f.subcommands);
      return;
    }
    case ErrorKind::InvalidUtf8: {
      const auto& f = *error.facts<InvalidUtf8>();
      // The variable takes precedence. Without one, a position of 0 means no single argument is
      // known.
      if (!variable.empty()) {
        out.append("invalid UTF-8 was detected in the environment variable ");
        append_argument(out, s, variable);
      } else if (f.position > 0) {
        // The argument is quoted already, shortened as any long text from outside.
        out.append("invalid UTF-8 was detected in argument ")
            .append(std::to_string(f.position))
            .append(": ")
            .append(f.argument);
      } else {
        out.append("invalid UTF-8 was detected in one or more arguments");
      }
      return;
    }
    case ErrorKind::TooFewValues: {
      const auto& f = *error.facts<TooFewValues>();
      // Singular and plural are chosen separately. Example: min 2, actual 1 gives "2 values
      // required by 'x'; only 1 was provided".
      out.append(std::to_string(f.min_values))
          .append(f.min_values == 1 ? " value required by " : " values required by ");
      append_argument(out, s, f.argument);
      out.append("; only ").append(std::to_string(f.actual_values));
      out.append(f.actual_values == 1 ? " was provided" : " were provided");
      return;
    }
    case ErrorKind::TooManyValues: {
      const auto& f = *error.facts<TooManyValues>();
      out.append("unexpected value ").append(quoted(f.value)).append(" for ");
      append_argument(out, s, f.argument);
      out.append(" found; no more were expected");
      return;
    }
    case ErrorKind::ArgumentConflict: {
      const auto& f = *error.facts<ArgumentConflict>();
      out.append("the argument ");
      append_argument(out, s, f.argument);
      // The same argument on both sides means a repeat of one argument, not a clash between two.
      if (f.prior == f.argument) {
        out.append(" cannot be used multiple times");
      } else {
        out.append(" cannot be used with ");
        append_argument(out, s, f.prior);
      }
      return;
    }
    case ErrorKind::MissingRequiredArgument: {
      const auto& f = *error.facts<MissingRequiredArgument>();
      // One missing argument goes on the same line; several go on indented lines.
      if (f.missing.size() == 1) {
        out.append("the following required argument was not provided: ")
            .append(s.literal, f.missing.front());
      } else {
        out.append("the following required arguments were not provided:");
        append_lines(out, s, f.missing);
      }
      return;
    }
    case ErrorKind::MissingDependency: {
      const auto& f = *error.facts<MissingDependency>();
      out.append("the argument ");
      append_argument(out, s, f.argument);
      out.append(" requires ");
      append_argument(out, s, f.required);
      out.append(", which was not provided");
      return;
    }
    case ErrorKind::MissingGroupMember: {
      const auto& f = *error.facts<MissingGroupMember>();
      out.append("one of the following arguments is required, and none was provided:");
      append_lines(out, s, f.members);
      return;
    }
    case ErrorKind::ValueValidation: {
      const auto& f = *error.facts<ValueValidation>();
      out.append("invalid value ").append(quoted(f.value)).append(" for ");
      append_argument(out, s, f.argument);
      append_variable(out, s, variable);
      out.append(": ").append(f.reason);
      return;
    }
    case ErrorKind::ResponseFileUnreadable: {
      const auto& f = *error.facts<ResponseFileUnreadable>();
      out.append("could not read ");
      append_response_file(out, f);
      out.append(": ").append(f.reason);
      return;
    }
    case ErrorKind::ResponseFileLoop: {
      const auto& f = *error.facts<ResponseFileLoop>();
      append_response_file(out, f);
      out.append(" includes itself");
      return;
    }
    case ErrorKind::ResponseFileTooDeep: {
      const auto& f = *error.facts<ResponseFileTooDeep>();
      append_response_file(out, f);
      out.append(" is nested too deeply; response files nest at most ")
          .append(std::to_string(kMaxResponseFileDepth))
          .append(" deep");
      return;
    }
    case ErrorKind::ResponseFileTooLarge: {
      const auto& f = *error.facts<ResponseFileTooLarge>();
      append_response_file(out, f);
      out.append(" makes the expansion too large; ").append(limit_clause(f.limit));
      return;
    }
    // Both have their own text: error_text and diagnostic_form return it before ever reaching
    // here.
    case ErrorKind::DisplayHelp:
    case ErrorKind::DisplayVersion:
      return;
  }
}

// Whether the statement of the kind names the variable itself; for the others a tip does.
bool states_variable(const Error& error) {
  // For these kinds the statement itself can name the variable, so append_tips skips the generic
  // "came from" tip.
  if (error.message()) return false;
  const auto kind = error.kind();
  return kind == ErrorKind::InvalidValue || kind == ErrorKind::ValueValidation ||
         kind == ErrorKind::InvalidUtf8;
}

bool has_positional(const Command& command) {
  for (const auto& arg : command.args()) {
    if (arg.is_positional()) return true;
  }
  return false;
}

// The tips, one a line, each "tip: ..."; those that depend on the command
// only when there is one.
class Tips {
 public:
  // Holds references to the output and the styles, so it must not outlive the call that created
  // it.
  Tips(StyledText& out, const Styles& styles) : out_(out), styles_(styles) {}

  // The first tip is preceded by a blank line and later ones are not. Two tips give "\n\n  tip:
  // a\n  tip: b".
  StyledText& next() {
    if (!any_) out_.append("\n");
    any_ = true;
    return out_.append("\n  tip: ");
  }

  void similar(std::string_view what, const std::optional<std::string>& suggestion) {
    if (!suggestion) return;
    next()
        .append("a similar ")
        .append(what)
        .append(" exists: '")
        .append(styles_.valid, *suggestion)
        .append("'");
  }

  void given_by_variable(const std::string& argument, const std::string& variable) {
    if (variable.empty()) return;
    next().append("'").append(styles_.literal, argument);
    out_.append("' was given by the environment variable '")
        .append(styles_.literal, variable)
        .append("'");
  }

  // A suggestion comes first. For an unknown letter inside a letter group, the element rather than
  // the whole argument is what would be passed as a value.
  void unknown(const UnknownArgument& facts, const Command* command) {
    similar("argument", facts.suggestion);
    // The tips repeat what was given; a text too long to show whole is shown
    // once, shortened, in the statement. An unknown letter after known ones is
    // passed as a value with the letters around it.
    const std::string& as_value =
        facts.form == UnknownForm::LetterInGroup ? facts.element : facts.argument;
    // The "--" tip needs all of these: no suggestion, not a surplus value, a known command that
    // has a positional, and a text short enough to show whole. Example: unknown "-x" gives "to
    // pass '-x' as a value, use '-- -x'".
    if (!facts.suggestion && facts.form != UnknownForm::SurplusValue && command &&
        has_positional(*command) && diagnostic::is_shown_whole(as_value)) {
      // Invalid UTF-8 is replaced first and the result escaped, so the tip never sends raw bytes
      // or controls to the terminal.
      const auto shown = diagnostic::escaped(diagnostic::utf8::to_valid_lossy(as_value));
      next().append("to pass '").append(styles_.invalid, shown).append("' as a value, use '");
      out_.append(styles_.valid, "-- " + shown).append("'");
    }
    // Example: value_of "--out" with element "x" suggests "--out=x".
    if (!facts.value_of.empty() && diagnostic::is_shown_whole(facts.element)) {
      // Attached to the option, the whole element is its value.
      const auto shown = diagnostic::escaped(diagnostic::utf8::to_valid_lossy(facts.element));
      next().append("to pass '").append(styles_.invalid, shown).append("' as the value of '");
      out_.append(styles_.literal, facts.value_of).append("', use '");
      out_.append(styles_.valid, facts.value_of + "=" + shown).append("'");
    }
  }

 private:
  StyledText& out_;
  const Styles& styles_;
  bool any_ = false;
};

void append_tips(StyledText& out, const Error& error, const Styles& styles,
                 const Command* command) {
  Tips tips(out, styles);
  // At most one of these fact kinds applies. The default and variable tips below apply to any
  // kind.
  if (const auto* invalid = error.facts<InvalidValue>()) {
    tips.similar("value", invalid->suggestion);
  } else if (const auto* subcommand = error.facts<InvalidSubcommand>()) {
    tips.similar("subcommand", subcommand->suggestion);
  } else if (const auto* unknown = error.facts<UnknownArgument>()) {
    tips.unknown(*unknown, command);
  } else if (const auto* conflict = error.facts<ArgumentConflict>()) {
    tips.given_by_variable(conflict->argument, conflict->variable);
    tips.given_by_variable(conflict->prior, conflict->prior_variable);
  } else if (const auto* dependency = error.facts<MissingDependency>()) {
    tips.given_by_variable(dependency->argument, dependency->variable);
  }
  if (!error.default_of().empty()) {
    // The user did not write the value: say whose it is.
    tips.next().append("the value is the default of '");
    out.append(styles.literal, error.default_of()).append("'");
  }
  const auto& variable = error.environment_variable();
  if (!variable.empty() && !states_variable(error)) {
    tips.next().append("the value came from the environment variable '");
    out.append(styles.literal, variable).append("'");
  }
}

// "error: ", the statement and its tips.
StyledText message_of(const Error& error, const Styles& styles, const Command* command) {
  StyledText out;
  out.append(styles.error, "error:").append(" ");
  append_statement(out, error, styles);
  append_tips(out, error, styles, command);
  return out;
}

// The arguments (by id) the usage line counts as used, for the kinds that
// show one; null for those that show none.
const std::vector<std::string>* usage_of(const Error& error) {
  // An error with a bare message still shows the usage line, with nothing marked as used.
  if (error.message()) return &kNoneUsed;
  if (const auto* unknown = error.facts<UnknownArgument>()) return &unknown->used;
  if (const auto* conflict = error.facts<ArgumentConflict>()) return &conflict->used;
  if (const auto* missing = error.facts<MissingRequiredArgument>()) return &missing->used;
  if (const auto* dependency = error.facts<MissingDependency>()) return &dependency->used;
  if (const auto* group = error.facts<MissingGroupMember>()) return &group->used;
  const auto kind = error.kind();
  // Value errors and display requests show no usage. Any other kind without its own list gets the
  // shared empty one.
  const bool shows_none = kind == ErrorKind::InvalidValue || kind == ErrorKind::ValueValidation ||
                          is_display_request(kind);
  return shows_none ? nullptr : &kNoneUsed;
}

const Command* named_subcommand(const Command& command, std::string_view name) {
  if (const Command* sub = command.find_subcommand(name)) return sub;
  // A "help" name that is not declared resolves to the help subcommand the command adds for
  // itself, if it adds one.
  return name == "help" ? command.added_help_subcommand() : nullptr;
}

}  // namespace

// The walk stops at the first name that is not found and keeps the deepest command reached. With
// path ["remote","bogus"] the result is the command for "remote".
const Command& command_of(const Error& error, const Command& command) {
  const Command* concerned = &command;
  for (const auto& name : error.subcommand_path()) {
    const Command* sub = named_subcommand(*concerned, name);
    if (!sub) break;
    concerned = sub;
  }
  return *concerned;
}

// Only the statement, with no "error:" prefix, tips or usage.
StyledText error_statement(const Error& error, const Styles& styles) {
  StyledText out;
  append_statement(out, error, styles);
  return out;
}

std::string diagnostic_form(const Error& error) {
  StyledText text;
  if (const auto* help = error.facts<DisplayHelp>()) {
    text = help->text;
  } else if (const auto* version = error.facts<DisplayVersion>()) {
    text = version->text;
  } else {
    // Default styles and no command, so tips that need a command, such as the "--" tip, are left
    // out.
    text = message_of(error, Styles{}, nullptr);
  }
  // The kind's name wraps the quoted plain text, for example UnknownArgument("error: ...").
  return std::string(kind_name(error.kind())) + "(" + diagnostic::quote(plain_text(text)) + ")";
}

StyledText error_text(const Error& error, const Command& command, std::string_view program) {
  command.expect_frozen();
  if (const auto* help = error.facts<DisplayHelp>()) return help->text;
  if (const auto* version = error.facts<DisplayVersion>()) return version->text;
  const Command& concerned = command_of(error, command);
  const auto& styles = concerned.styles();
  auto out = message_of(error, styles, &concerned);
  if (const auto* used = usage_of(error)) {
    // A program name recorded on the error overrides the one passed in, but only for the usage
    // line.
    if (!error.program().empty()) program = error.program();
    out.append("\n\n").append(titled_usage_text(concerned, *used, program));
  }
  const auto help_flag = concerned.help_flag();
  // A command with no help flag gets no "For more information" line.
  if (!help_flag.empty()) {
    out.append("\n\nFor more information, try '").append(styles.literal, help_flag).append("'.");
  }
  out.append("\n");
  return out;
}

StyledText frame_error_message(std::string message, const Command& command,
                               std::string_view program) {
  // The bare message replaces the statement. The kind is neither a value error nor a display
  // request, so usage_of still adds a usage line with nothing marked used.
  return error_text(Error::bare(ErrorKind::MissingRequiredArgument, std::move(message)), command,
                    program);
}

}  // namespace vennastrel::cli
