#include "vennastrel/cli/error.hpp"

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/help.hpp"
#include "vennastrel/cli/response_file.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/similar.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

// Kinds that point at the command's usage even when the parser recorded none.
bool shows_usage_by_default(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidValue:
    case ErrorKind::ValueValidation:
    case ErrorKind::DisplayHelp:
    case ErrorKind::DisplayVersion:
      return false;
    case ErrorKind::UnknownArgument:
    case ErrorKind::InvalidSubcommand:
    case ErrorKind::MissingSubcommand:
    case ErrorKind::InvalidUtf8:
    case ErrorKind::TooFewValues:
    case ErrorKind::TooManyValues:
    case ErrorKind::ArgumentConflict:
    case ErrorKind::MissingRequiredArgument:
    case ErrorKind::ResponseFileUnreadable:
    case ErrorKind::ResponseFileLoop:
    case ErrorKind::ResponseFileTooDeep:
    case ErrorKind::ResponseFileTooLarge:
    case ErrorKind::MissingDependency:
    case ErrorKind::MissingGroupMember:
      break;
  }
  return true;
}

void append_argument(StyledText& out, const Styles& styles, const std::string& argument) {
  out.append("'").append(styles.literal, argument).append("'");
}

// "response file "PATH"", and where it was named when a file named it.
void append_response_file(StyledText& out, const ErrorFacts& facts) {
  out.append("response file ").append(diagnostic::quote_shortened(facts.value.value_or("")));
  if (!facts.prior_argument.empty()) {
    out.append(" named in ").append(diagnostic::quote_shortened(facts.prior_argument));
  }
}

// " from the environment variable 'NAME'", for a value that came from there.
void append_variable(StyledText& out, const Styles& styles, const ErrorFacts& facts) {
  if (facts.variable.empty()) return;
  out.append(" from the environment variable ");
  append_argument(out, styles, facts.variable);
}

// Whether the statement of the kind names the variable itself; for the others a tip does.
bool states_variable(ErrorKind kind, const ErrorFacts& facts) {
  if (facts.message) return false;
  return kind == ErrorKind::InvalidValue || kind == ErrorKind::ValueValidation ||
         kind == ErrorKind::InvalidUtf8;
}

// The display forms, one an indented line.
void append_lines(StyledText& out, const Styles& styles, const std::vector<std::string>& forms) {
  for (const auto& form : forms) out.append("\n  ").append(styles.literal, form);
}

// "\n  [TITLE: a, b, c]" in the valid-value style.
void append_list(StyledText& out, const Styles& styles, std::string_view title,
                 const std::vector<std::string>& values) {
  if (values.empty()) return;
  out.append("\n  [").append(title).append(": ");
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(styles.valid, values[i]);
  }
  out.append("]");
}

void append_fact(StyledText& out, ErrorKind kind, const ErrorFacts& facts, const Styles& styles) {
  if (facts.message) {
    out.append(*facts.message);
    return;
  }
  // Values come from outside, of any length: a line of a response file can be megabytes.
  const auto value = diagnostic::quote_shortened(facts.value.value_or(""));
  switch (kind) {
    case ErrorKind::InvalidValue:
      if (!facts.value) {
        out.append("a value is required for ");
        append_argument(out, styles, facts.argument);
        out.append(" but none was supplied");
      } else {
        out.append("invalid value ").append(value).append(" for ");
        append_argument(out, styles, facts.argument);
        append_variable(out, styles, facts);
      }
      append_list(out, styles, "possible values", facts.valid_values);
      return;
    case ErrorKind::UnknownArgument:
      out.append("unexpected argument ").append(value).append(" found");
      return;
    case ErrorKind::InvalidSubcommand:
      out.append("unrecognized subcommand ").append(value);
      return;
    case ErrorKind::MissingSubcommand:
      append_argument(out, styles, facts.argument);
      out.append(" requires a subcommand but one was not provided");
      append_list(out, styles, "subcommands", facts.valid_values);
      return;
    case ErrorKind::InvalidUtf8:
      if (!facts.variable.empty()) {
        out.append("invalid UTF-8 was detected in the environment variable ");
        append_argument(out, styles, facts.variable);
      } else if (facts.position > 0) {
        // The value is quoted already, shortened as any long text from outside.
        out.append("invalid UTF-8 was detected in argument ")
            .append(std::to_string(facts.position))
            .append(": ")
            .append(facts.value.value_or(""));
      } else {
        out.append("invalid UTF-8 was detected in one or more arguments");
      }
      return;
    case ErrorKind::TooFewValues:
      out.append(std::to_string(facts.min_values))
          .append(facts.min_values == 1 ? " value required by " : " values required by ");
      append_argument(out, styles, facts.argument);
      out.append("; only ").append(std::to_string(facts.actual_values));
      out.append(facts.actual_values == 1 ? " was provided" : " were provided");
      return;
    case ErrorKind::TooManyValues:
      out.append("unexpected value ").append(value).append(" for ");
      append_argument(out, styles, facts.argument);
      out.append(" found; no more were expected");
      return;
    case ErrorKind::ArgumentConflict:
      out.append("the argument ");
      append_argument(out, styles, facts.argument);
      if (facts.prior_argument == facts.argument) {
        out.append(" cannot be used multiple times");
      } else {
        out.append(" cannot be used with ");
        append_argument(out, styles, facts.prior_argument);
      }
      return;
    case ErrorKind::MissingRequiredArgument:
      if (facts.missing.size() == 1) {
        out.append("the following required argument was not provided: ")
            .append(styles.literal, facts.missing.front());
        return;
      }
      out.append("the following required arguments were not provided:");
      append_lines(out, styles, facts.missing);
      return;
    case ErrorKind::MissingDependency:
      out.append("the argument ");
      append_argument(out, styles, facts.argument);
      out.append(" requires ");
      append_argument(out, styles, facts.missing.front());
      out.append(", which was not provided");
      return;
    case ErrorKind::MissingGroupMember:
      out.append("one of the following arguments is required, and none was provided:");
      append_lines(out, styles, facts.missing);
      return;
    case ErrorKind::ValueValidation:
      out.append("invalid value ").append(value).append(" for ");
      append_argument(out, styles, facts.argument);
      append_variable(out, styles, facts);
      out.append(": ").append(facts.cause);
      return;
    case ErrorKind::ResponseFileUnreadable:
      out.append("could not read ");
      append_response_file(out, facts);
      out.append(": ").append(facts.cause);
      return;
    case ErrorKind::ResponseFileLoop:
      append_response_file(out, facts);
      out.append(" includes itself");
      return;
    case ErrorKind::ResponseFileTooDeep:
      append_response_file(out, facts);
      out.append(" is nested too deeply; response files nest at most ")
          .append(std::to_string(kMaxResponseFileDepth))
          .append(" deep");
      return;
    case ErrorKind::ResponseFileTooLarge:
      append_response_file(out, facts);
      out.append(" makes the expansion too large; ").append(facts.cause);
      return;
    case ErrorKind::DisplayHelp:
    case ErrorKind::DisplayVersion:
      return;
  }
}

}  // namespace

std::string_view kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidValue:
      return "InvalidValue";
    case ErrorKind::UnknownArgument:
      return "UnknownArgument";
    case ErrorKind::InvalidSubcommand:
      return "InvalidSubcommand";
    case ErrorKind::InvalidUtf8:
      return "InvalidUtf8";
    case ErrorKind::TooFewValues:
      return "TooFewValues";
    case ErrorKind::TooManyValues:
      return "TooManyValues";
    case ErrorKind::ArgumentConflict:
      return "ArgumentConflict";
    case ErrorKind::MissingRequiredArgument:
      return "MissingRequiredArgument";
    case ErrorKind::MissingDependency:
      return "MissingDependency";
    case ErrorKind::MissingGroupMember:
      return "MissingGroupMember";
    case ErrorKind::MissingSubcommand:
      return "MissingSubcommand";
    case ErrorKind::ValueValidation:
      return "ValueValidation";
    case ErrorKind::ResponseFileUnreadable:
      return "ResponseFileUnreadable";
    case ErrorKind::ResponseFileLoop:
      return "ResponseFileLoop";
    case ErrorKind::ResponseFileTooDeep:
      return "ResponseFileTooDeep";
    case ErrorKind::ResponseFileTooLarge:
      return "ResponseFileTooLarge";
    case ErrorKind::DisplayHelp:
      return "DisplayHelp";
    case ErrorKind::DisplayVersion:
      return "DisplayVersion";
  }
  return "Unknown";
}

Error Error::invalid_value(std::string argument, std::string value,
                           std::vector<std::string> valid_values) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.value = std::move(value);
  facts.valid_values = std::move(valid_values);
  Error error(ErrorKind::InvalidValue, std::move(facts));
  error.suggest_similar();
  return error;
}

Error Error::missing_value(std::string argument, std::vector<std::string> valid_values) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.valid_values = std::move(valid_values);
  return Error(ErrorKind::InvalidValue, std::move(facts));
}

void Error::suggest_similar() {
  if (auto suggestion = diagnostic::suggestion_for(*facts_.value, facts_.valid_values, false)) {
    suggestion_ = std::move(*suggestion);
  }
}

void Error::suggest_case_variant() {
  const auto& typed = *facts_.value;
  for (const auto& valid : facts_.valid_values) {
    if (valid != typed && diagnostic::equal_but_for_case(valid, typed)) {
      suggestion_ = valid;
      return;
    }
  }
}

Error Error::unknown_argument(std::string element) {
  ErrorFacts facts;
  facts.value = std::move(element);
  return Error(ErrorKind::UnknownArgument, std::move(facts));
}

Error Error::invalid_utf8() {
  return Error(ErrorKind::InvalidUtf8, {});
}

Error Error::invalid_utf8_in(std::string argument, std::size_t position) {
  ErrorFacts facts;
  facts.value = std::move(argument);
  facts.position = position;
  return Error(ErrorKind::InvalidUtf8, std::move(facts));
}

Error Error::too_few_values(std::string argument, std::size_t min, std::size_t actual) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.min_values = min;
  facts.actual_values = actual;
  return Error(ErrorKind::TooFewValues, std::move(facts));
}

Error Error::too_many_values(std::string argument, std::string value) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.value = std::move(value);
  return Error(ErrorKind::TooManyValues, std::move(facts));
}

Error Error::argument_conflict(std::string argument, std::string prior_argument) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.prior_argument = std::move(prior_argument);
  return Error(ErrorKind::ArgumentConflict, std::move(facts));
}

Error Error::missing_required(std::vector<std::string> missing) {
  ErrorFacts facts;
  facts.missing = std::move(missing);
  return Error(ErrorKind::MissingRequiredArgument, std::move(facts));
}

Error Error::missing_dependency(std::string argument, std::string required) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.missing.push_back(std::move(required));
  return Error(ErrorKind::MissingDependency, std::move(facts));
}

Error Error::missing_group_member(std::string group, std::vector<std::string> members) {
  ErrorFacts facts;
  facts.argument = std::move(group);
  facts.missing = std::move(members);
  return Error(ErrorKind::MissingGroupMember, std::move(facts));
}

Error Error::invalid_subcommand(std::string name, std::vector<std::string> subcommands) {
  ErrorFacts facts;
  facts.value = std::move(name);
  facts.valid_values = std::move(subcommands);
  Error error(ErrorKind::InvalidSubcommand, std::move(facts));
  error.suggest_similar();
  return error;
}

Error Error::missing_subcommand(std::string command, std::vector<std::string> subcommands) {
  ErrorFacts facts;
  facts.argument = std::move(command);
  facts.valid_values = std::move(subcommands);
  return Error(ErrorKind::MissingSubcommand, std::move(facts));
}

Error Error::value_validation(std::string argument, std::string value, std::string cause) {
  ErrorFacts facts;
  facts.argument = std::move(argument);
  facts.value = std::move(value);
  facts.cause = std::move(cause);
  return Error(ErrorKind::ValueValidation, std::move(facts));
}

namespace {

// A response file's path in the value, the file that named it as the prior argument.
ErrorFacts response_file_facts(const std::string& file, const std::string& named_in) {
  ErrorFacts facts;
  facts.value = diagnostic::utf8::to_valid_lossy(file);
  facts.prior_argument = diagnostic::utf8::to_valid_lossy(named_in);
  return facts;
}

}  // namespace

Error Error::response_file_unreadable(std::string file, std::string named_in, std::string cause) {
  auto facts = response_file_facts(file, named_in);
  facts.cause = std::move(cause);
  return Error(ErrorKind::ResponseFileUnreadable, std::move(facts));
}

Error Error::response_file_loop(std::string file, std::string named_in) {
  return Error(ErrorKind::ResponseFileLoop, response_file_facts(file, named_in));
}

Error Error::response_file_too_deep(std::string file, std::string named_in) {
  return Error(ErrorKind::ResponseFileTooDeep, response_file_facts(file, named_in));
}

Error Error::response_file_too_large(std::string file, std::string named_in, std::string limit) {
  auto facts = response_file_facts(file, named_in);
  facts.cause = std::move(limit);
  return Error(ErrorKind::ResponseFileTooLarge, std::move(facts));
}

Error Error::bare(ErrorKind kind, std::string message) {
  ErrorFacts facts;
  facts.message = std::move(message);
  return Error(kind, std::move(facts));
}

Error Error::display(ErrorKind kind, StyledText text) {
  Error error(kind, {});
  error.display_ = std::move(text);
  return error;
}

Error& Error::with_suggestion(std::string suggestion) & {
  suggestion_ = std::move(suggestion);
  return *this;
}

Error& Error::with_tip(StyledText tip) & {
  tips_.push_back(std::move(tip));
  return *this;
}

Error& Error::with_usage(std::vector<std::string> used) & {
  facts_.used = std::move(used);
  return *this;
}

Error& Error::with_environment_variable(std::string variable) & {
  facts_.variable = std::move(variable);
  return *this;
}

Error& Error::bind(const Command& command, std::string_view program) & {
  command.expect_frozen();
  styles_ = command.styles();
  color_ = command.color();
  if (display_) return *this;
  // Whether a case variant comes first is the command's choice, known only now.
  const bool lists_choices =
      kind_ == ErrorKind::InvalidValue || kind_ == ErrorKind::InvalidSubcommand;
  if (lists_choices && facts_.value && !facts_.message && command.suggests_case_variants()) {
    suggest_case_variant();
  }
  help_flag_ = command.help_flag();
  if (facts_.used) {
    usage_ = titled_usage_text(command, *facts_.used, program);
  } else if (facts_.message || shows_usage_by_default(kind_)) {
    usage_ = titled_usage_text(command, {}, program);
  }
  return *this;
}

StyledText Error::render() const {
  if (display_) return *display_;
  StyledText out;
  out.append(styles_.error, "error:").append(" ");
  append_fact(out, kind_, facts_, styles_);

  const bool variable_tip = !facts_.variable.empty() && !states_variable(kind_, facts_);
  const bool has_tips = suggestion_ || !tips_.empty() || variable_tip;
  if (has_tips) out.append("\n");
  if (suggestion_) {
    const bool is_value = kind_ == ErrorKind::InvalidValue || kind_ == ErrorKind::ValueValidation;
    out.append(is_value                                ? "\n  tip: a similar value exists: '"
               : kind_ == ErrorKind::InvalidSubcommand ? "\n  tip: a similar subcommand exists: '"
                                                       : "\n  tip: a similar argument exists: '")
        .append(styles_.valid, *suggestion_)
        .append("'");
  }
  for (const auto& tip : tips_) out.append("\n  tip: ").append(tip);
  if (variable_tip) {
    out.append("\n  tip: the value came from the environment variable '")
        .append(styles_.literal, facts_.variable)
        .append("'");
  }
  if (usage_) out.append("\n\n").append(*usage_);
  if (!help_flag_.empty()) {
    out.append("\n\nFor more information, try '").append(styles_.literal, help_flag_).append("'.");
  }
  out.append("\n");
  return out;
}

std::string diagnostic_form(const Error& error) {
  return std::string(kind_name(error.kind())) + "(" +
         diagnostic::quote(plain_text(error.render())) + ")";
}

StyledText frame_error_message(std::string message, const Command& command,
                               std::string_view program) {
  return Error::bare(ErrorKind::MissingRequiredArgument, std::move(message))
      .bind(command, program)
      .render();
}

}  // namespace vennastrel::cli
