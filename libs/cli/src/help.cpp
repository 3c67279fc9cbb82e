/*
 * Builds the help, usage and version texts of a frozen Command as StyledText. help_text_at_width
 * lays out the about paragraph, the "Usage:" line with its alone-usage lines, the Commands list,
 * each argument section through HelpRenderer, and the after-help text, with paragraphs joined by
 * blank lines. HelpRenderer chooses per section whether help sits in a column beside the rows or
 * on the line below them. A nonzero column count makes every paragraph wrap through
 * append_paragraph; zero leaves text unwrapped. Control characters in the command's own texts are
 * escaped before any layout.
 */
#include "vennastrel/cli/help.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "actions.hpp"
#include "controls.hpp"
#include "layout.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

constexpr std::size_t kIndent = 10;  // help texts in next-line mode start here

// Writes the argument's name in literal style and its value names in placeholder style, with one
// space between them only when both are non-empty; the usage line, its groups and the alone-usage
// lines all use it.
void append_display_form(StyledText& out, const Arg& arg, const Styles& styles) {
  const auto name = display_name(arg);
  const auto values = value_names_form(arg);
  out.append(styles.literal, name);
  if (!name.empty() && !values.empty()) out.append(" ");
  out.append(styles.placeholder, values);
}

// The "[env: …]", "[default: …]" and "[possible values: …]" notes, joined by one blank.
StyledText notes(const Arg& arg, const Styles& styles, bool list_possible_values,
                 const Environment& environment) {
  StyledText out;
  if (const auto& variable = arg.env(); !variable.empty()) {
    // The value as the parse would see it, escaped: it is outside text, and
    // may hold anything a terminal would act on.
    std::string shown = variable;
    const auto value = environment.get(variable);
    // The env note appears even when the variable is unset; the value is added only when it is
    // set, and an empty value only when the argument allows it, e.g. PORT set to "" without that
    // permission shows "[env: PORT]".
    if (value && (!value->empty() || arg.env_allows_empty())) {
      shown += "=" + diagnostic::escaped(*value);
    }
    out.append(styles.context, "[env: ");
    out.append(styles.context_value_style(), shown);
    out.append(styles.context, "]");
  }
  // A flag that takes no values gets at most its env note, never defaults or possible values.
  if (!arg.takes_values()) return out;
  // Each note is preceded by one blank only when text comes before it, e.g. defaults {"a", "b"}
  // after an env note give " [default: a b]".
  const auto note = [&](std::string_view title, const std::vector<std::string>& values,
                        std::string_view separator) {
    if (!out.empty()) out.append(" ");
    out.append(styles.context, title);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out.append(styles.context, separator);
      out.append(styles.context_value_style(), values[i]);
    }
    out.append(styles.context, "]");
  };
  if (!arg.defaults().empty()) note("[default: ", arg.defaults(), " ");
  // False when the long-help block already lists the values, so they are not shown twice.
  if (list_possible_values) {
    const auto visible = arg.visible_possible_values();
    if (!visible.empty()) note("[possible values: ", visible, ", ");
  }
  return out;
}

// True when at least one visible possible value carries help text; hidden values never count.
bool lists_possible_values_with_help(const Arg& arg) {
  return std::any_of(
      arg.possible_values().begin(), arg.possible_values().end(),
      [](const PossibleValue& value) { return !value.hidden && !value.help.empty(); });
}

// `text` from `column` on, wrapped to `wrap` columns with each further line
// under that column. Apart from the help that is not wrapped, which stays as fast as it was.
[[gnu::noinline]] void append_wrapped_paragraph(StyledText& out, const StyledText& text,
                                                std::size_t column, std::size_t wrap) {
  // The std::max keeps at least kMinimumWrapRoom columns past `column` even when `wrap` is
  // narrower, e.g. column 30 with wrap 20 lays out at 30 + kMinimumWrapRoom.
  out.append_wrapped(text, column, column, std::max(wrap, column + kMinimumWrapRoom));
}
[[gnu::noinline]] void append_wrapped_paragraph(StyledText& out, const std::string& text,
                                                std::size_t column, std::size_t wrap) {
  append_wrapped_paragraph(out, StyledText(text), column, wrap);
}

// The same as it is for `wrap` 0.
template <typename Text>
void append_paragraph(StyledText& out, const Text& text, std::size_t column, std::size_t wrap) {
  // Zero means unwrapped, so the text is appended unchanged and `column` is ignored.
  if (wrap == 0) {
    out.append(text);
  } else {
    append_wrapped_paragraph(out, text, column, wrap);
  }
}

// Lays out the argument sections of one command for one help mode; it holds references, so the
// Command, its Styles and the Environment must outlive it. section is its only public entry, and
// every other member serves it.
class HelpRenderer {
 public:
  HelpRenderer(const Command& command, HelpMode mode, std::size_t wrap,
               const Environment& environment)
      : command_(command),
        styles_(command.styles()),
        long_(mode == HelpMode::Long),
        wrap_(wrap),
        environment_(environment) {}

  void section(StyledText& out, std::string_view heading, const std::vector<const Arg*>& args) {
    out.append(styles_.heading, std::string(heading) + ":");
    out.append("\n");
    std::vector<StyledText> rows;
    rows.reserve(args.size());
    // All rows are built before any is written, because the help column depends on the widest of
    // them.
    for (const auto* arg : args) rows.push_back(row(*arg));
    const bool next_line = long_ || next_line_mode(args);
    // Beside-mode help starts two columns after the widest row, e.g. widest row 20 puts help at
    // column 22.
    const std::size_t row_column = next_line ? 0 : widest_row(rows) + 2;
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Long help separates arguments with a blank line, short help with a line break only.
      if (i > 0) out.append(long_ ? "\n\n" : "\n");
      argument(out, *args[i], rows[i], next_line, row_column);
    }
  }

 private:
  const std::string& help_of(const Arg& arg) const {
    // Long help text is used only in long mode and only when set; otherwise the short help.
    return long_ && !arg.long_help().empty() ? arg.long_help() : arg.help();
  }
  bool shows_possible_values_block(const Arg& arg) const {
    return long_ && lists_possible_values_with_help(arg);
  }

  StyledText row(const Arg& arg) const {
    // Rows start two columns in; positionals show only their value names.
    StyledText out("  ");
    if (arg.is_positional()) {
      out.append(styles_.placeholder, value_names_form(arg));
      return out;
    }
    if (arg.short_name()) {
      std::string letter = "-";
      diagnostic::utf8::append(letter, *arg.short_name());
      out.append(styles_.literal, letter);
      if (arg.long_name()) out.append(", ");
    } else {
      // Four blanks stand in for "-x, " so long names line up under those of args with a short
      // name.
      out.append("    ");
    }
    if (arg.long_name()) out.append(styles_.literal, "--" + *arg.long_name());
    if (!arg.negation().empty()) out.append(", ").append(styles_.literal, "--" + arg.negation());
    const auto values = value_names_form(arg);
    if (!values.empty()) out.append(" ").append(styles_.placeholder, values);
    return out;
  }

  static std::size_t widest_row(const std::vector<StyledText>& rows) {
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.width());
    return widest;
  }

  // Help on the line below each row when the rows are wide and some help
  // would not fit beside them.
  bool next_line_mode(const std::vector<const Arg*>& args) const {
    // Widest starts at 2, so an empty section still counts some row width.
    std::size_t widest = 2;
    for (const auto* arg : args) {
      // A negation adds its name plus four columns for ", --".
      const std::size_t negation = arg->negation().empty() ? 0 : display_width(arg->negation()) + 4;
      widest = std::max(widest,
                        display_width(display_form(*arg)) + (arg->long_name() ? 4 : 0) + negation);
    }
    // Four more columns for the two-blank lead of each row and the two-blank gap before help.
    const std::size_t taken = widest + 4;
    // Wrapped help knows the width it is laid out for.
    const std::size_t width = wrap_ > 0 ? wrap_ : command_.term_width();
    // An unknown width (0) or rows wider than the width keep help beside the rows.
    if (width == 0 || width < taken) return false;
    // Rows taking at most 40% stay beside, e.g. 30 of 80 columns (0.375); only wider rows are
    // checked further.
    if (static_cast<double>(taken) / static_cast<double>(width) <= 0.4) return false;
    return std::any_of(args.begin(), args.end(), [&](const Arg* arg) {
      const auto help_width = display_width(help_of(*arg));
      // Notes are measured with possible values listed, the widest they can be.
      const auto notes_width = notes(*arg, styles_, true, environment_).width();
      return help_width + notes_width > width - taken;
    });
  }

  // Appends one argument's row and its help, notes and possible values in the section's layout.
  void argument(StyledText& out, const Arg& arg, const StyledText& head, bool next_line,
                std::size_t row_column) const {
    out.append(head);
    const std::string indent(kIndent, ' ');
    const auto& help = help_of(arg);
    const bool block = shows_possible_values_block(arg);
    const StyledText arg_notes = notes(arg, styles_, !block, environment_);

    if (!long_) {
      // An argument with neither help nor notes ends at its row, with no trailing blanks.
      if (help.empty() && arg_notes.empty()) return;
      if (next_line) {
        out.append("\n").append(indent);
      } else {
        // Cannot underflow: row_column is the widest row plus two, so it is at least this row's
        // width.
        out.append_spaces(row_column - head.width());
      }
      if (wrap_ > 0) {
        // Help and notes are joined into one paragraph so they wrap together at the help column.
        StyledText text(help);
        if (!help.empty() && !arg_notes.empty()) text.append(" ");
        text.append(arg_notes);
        wrapped(out, text, next_line ? kIndent : row_column);
        return;
      }
      out.append(help);
      if (!help.empty() && !arg_notes.empty()) out.append(" ");
      out.append(arg_notes);
      return;
    }

    // Long mode always puts help on its own indented line, then the values block, then the notes.
    bool wrote_more = false;
    if (!help.empty()) {
      out.append("\n").append(indent);
      wrapped(out, help, kIndent);
      wrote_more = true;
    }
    if (block) possible_values_block(out, arg), wrote_more = true;
    if (!arg_notes.empty()) {
      // A preceding help line or block gets a blank line between it and the notes.
      if (wrote_more) out.append("\n").append(indent);
      out.append("\n").append(indent);
      wrapped(out, arg_notes, kIndent);
    }
  }

  // Lists the visible possible values with their help aligned after the longest value, e.g. values
  // "fast" and "slow-ish" (longest 8) put each help at column 10 + 2 + 8 + 2 = 22.
  void possible_values_block(StyledText& out, const Arg& arg) const {
    const std::string indent(kIndent, ' ');
    std::size_t longest = 0;
    for (const auto& value : arg.possible_values()) {
      if (!value.hidden) longest = std::max(longest, display_width(value.text));
    }
    out.append("\n\n").append(indent).append("Possible values:");
    for (const auto& value : arg.possible_values()) {
      if (value.hidden) continue;
      out.append("\n").append(indent).append("- ").append(styles_.literal, value.text);
      if (value.help.empty()) continue;
      // Values without help end after their name, with no colon or padding.
      out.append(": ").append_spaces(longest - display_width(value.text));
      wrapped(out, value.help, kIndent + 2 + longest + 2);
    }
  }

  template <typename Text>
  void wrapped(StyledText& out, const Text& text, std::size_t column) const {
    // Wraps at the renderer's width; a width of zero appends unwrapped.
    append_paragraph(out, text, column, wrap_);
  }

  const Command& command_;
  const Styles& styles_;
  bool long_;
  std::size_t wrap_;  // 0: never wrapped
  const Environment& environment_;
};

// Turns the command's wrap setting into a column count, 0 meaning unwrapped; the terminal width is
// read at each call.
std::size_t wrap_width(const Command& command) {
  switch (command.help_wrap()) {
    case HelpWrap::Never:
      return 0;
    case HelpWrap::Columns:
      return command.help_wrap_columns();
    case HelpWrap::Terminal:
      return terminal_width();
  }
  // Reached only for a value outside the listed cases, which is then left unwrapped.
  return 0;
}

}  // namespace

namespace {

// The usage line appended to `out`, which must not end in blanks of its own.
void append_usage(StyledText& out, const Command& command, std::span<const std::string> used,
                  std::string_view program) {
  // The command must be frozen before any usage is built.
  command.expect_frozen();
  const auto& styles = command.styles();
  // A non-empty `program` replaces the command's own program name.
  out.append(styles.literal, program.empty() ? command.program_name() : program);
  detail::for_each_usage_part(command, used, [&](const detail::UsagePart& part) {
    // Each part gets a leading blank; the trim at the end drops blanks left by parts that wrote
    // nothing.
    out.append(" ");
    switch (part.kind) {
      case detail::UsagePart::Kind::Options:
        out.append(styles.placeholder, "[OPTIONS]");
        break;
      case detail::UsagePart::Kind::Arg:
        append_display_form(out, *part.arg, styles);
        break;
      case detail::UsagePart::Kind::Group:
        // A group reads as "<a|b>", its members split by "|".
        out.append(styles.placeholder, "<");
        for (std::size_t i = 0; i < part.members.size(); ++i) {
          if (i > 0) out.append(styles.placeholder, "|");
          append_display_form(out, *part.members[i], styles);
        }
        out.append(styles.placeholder, ">");
        break;
      case detail::UsagePart::Kind::Subcommand:
        out.append(styles.placeholder, part.required ? "<COMMAND>" : "[COMMAND]");
        break;
    }
  });
  out.trim_trailing_blanks();
}

// Below a usage line that needs something, a line for each argument that is
// enough on its own (Arg::exclusive), under the first: "       req --manual".
// Where the line needs nothing, its [OPTIONS] says as much.
void append_alone_usages(StyledText& out, const Command& command, std::string_view program) {
  // Without any exclusive argument there are no alone-usage lines to add.
  if (!command.has_exclusive()) return;
  const auto& args = command.args();
  // The line needs something when a subcommand is required, a required argument is not a
  // shows_text one, or a group requires one of its members.
  const bool needs_something =
      command.is_subcommand_required() ||
      std::any_of(args.begin(), args.end(),
                  [](const Arg& arg) { return arg.is_required() && !detail::shows_text(arg); }) ||
      std::any_of(command.groups().begin(), command.groups().end(),
                  [](const ArgGroup& group) { return group.needs_one(); });
  if (!needs_something) return;
  for (const auto& arg : args) {
    if (!arg.is_exclusive() || arg.is_hidden() || detail::shows_text(arg)) continue;
    // Indents by the width of "Usage: " (7) so the program name lines up under the first line's.
    out.append("\n").append_spaces(std::string_view("Usage: ").size());
    out.append(command.styles().literal, program.empty() ? command.program_name() : program);
    out.append(" ");
    append_display_form(out, arg, command.styles());
  }
}

// "Commands:" and a row for each subcommand: its name, and its about text in a column.
void append_commands(StyledText& out, const Command& command) {
  const auto& styles = command.styles();
  const auto subs = displayed_subcommands(command);
  std::size_t widest = 0;
  // The widest name sets the about column, e.g. "add" and "remove" put both abouts at column 2 + 6
  // + 2.
  for (const auto* sub : subs) widest = std::max(widest, display_width(sub->name()));
  out.append(styles.heading, "Commands:");
  for (const auto* sub : subs) {
    out.append("\n  ").append(styles.literal, sub->name());
    // A subcommand without about text gets no padding after its name.
    if (sub->about().empty()) continue;
    out.append_spaces(widest - display_width(sub->name()) + 2).append(sub->about());
  }
}

}  // namespace

// Returns the usage line alone, with no "Usage:" title and no alone-usage lines.
StyledText usage_text(const Command& command, std::span<const std::string> used,
                      std::string_view program) {
  StyledText out;
  append_usage(out, command, used, program);
  return out;
}

StyledText titled_usage_text(const Command& command, std::span<const std::string> used,
                             std::string_view program) {
  StyledText out;
  out.append(command.styles().usage, "Usage:").append(" ");
  append_usage(out, command, used, program);
  // The usage of what was given is one line; the general one names every way.
  if (used.empty()) append_alone_usages(out, command, program);
  return out;
}

// Reads environment variables from the running process for the env notes.
StyledText help_text(const Command& command, HelpMode mode, std::string_view program) {
  return help_text(command, mode, program, Environment::process());
}

StyledText help_text(const Command& command, HelpMode mode, std::string_view program,
                     const Environment& environment) {
  command.expect_frozen();
  return help_text_at_width(command, mode, wrap_width(command), program, environment);
}

StyledText help_text_at_width(const Command& command, HelpMode mode, std::size_t columns,
                              std::string_view program, const Environment& environment) {
  command.expect_frozen();
  // Styles come from the command's Styles alone: a help text's own control
  // characters are shown escaped, and take the columns their escapes take.
  if (const auto shown = detail::with_controls_escaped(command)) {
    // The escaped copy is rendered instead, and the call repeats the check on that copy.
    return help_text_at_width(*shown, mode, columns, program, environment);
  }
  StyledText out;
  out.reserve(4096);
  // Long mode prefers the long about text when one is set.
  const auto& about = mode == HelpMode::Long && !command.long_about().empty() ? command.long_about()
                                                                              : command.about();
  if (!about.empty()) {
    append_paragraph(out, about, 0, columns);
    out.append("\n\n");
  }
  out.append(command.styles().usage, "Usage:").append(" ");
  append_usage(out, command, {}, program);
  append_alone_usages(out, command, program);
  out.append("\n\n");

  const auto sections = detail::sections_of(command);
  HelpRenderer renderer(command, mode, columns, environment);
  bool first = true;
  // Commands come before every argument section; `first` decides whether a blank line goes before
  // a section.
  if (!command.subcommands().empty()) {
    append_commands(out, command);
    first = false;
  }
  for (const auto& [heading, args] : sections) {
    if (!first) out.append("\n\n");
    renderer.section(out, heading, args);
    first = false;
  }
  if (!command.after_help().empty()) {
    out.append("\n\n");
    append_paragraph(out, command.after_help(), 0, columns);
  }
  // The text ends with exactly one newline however the last paragraph ended.
  out.end_with_one_newline();
  return out;
}

// Returns the command path, a blank and the version, e.g. "app sub 1.0", ending in a newline; a
// version holding control characters is escaped, and without a version only the path is shown.
StyledText version_text(const Command& command) {
  command.expect_frozen();
  std::string text = command.command_path();
  if (!command.version().empty()) {
    text.append(" ").append(detail::holds_control(command.version())
                                ? detail::escape_controls(command.version())
                                : command.version());
  }
  text.push_back('\n');
  return StyledText(text);
}

}  // namespace vennastrel::cli

namespace vennastrel::cli {

// Lists the subcommands in display order, with the added help subcommand, if any, always last.
std::vector<const Command*> displayed_subcommands(const Command& command) {
  std::vector<const Command*> subs;
  subs.reserve(command.subcommands().size());
  for (const auto& sub : command.subcommands()) subs.push_back(&sub);
  // At one position, a subcommand placed there comes before one declared there.
  const auto position = [&](const Command* sub) {
    const auto declared = static_cast<std::size_t>(sub - command.subcommands().data());
    // For example, a subcommand with display order 1 has key (1, false) and sorts before the
    // subcommand declared at index 1 without an order, key (1, true); the stable sort keeps
    // declaration order for equal keys.
    return std::pair(sub->display_order().value_or(declared), !sub->display_order());
  };
  std::stable_sort(subs.begin(), subs.end(),
                   [&](const Command* a, const Command* b) { return position(a) < position(b); });
  if (const Command* help = command.added_help_subcommand()) subs.push_back(help);
  return subs;
}

}  // namespace vennastrel::cli
