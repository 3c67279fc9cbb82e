#include "vennastrel/cli/man_page.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "actions.hpp"
#include "layout.hpp"
#include "vennastrel/cli/entry.hpp"
#include "vennastrel/cli/help.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli {
namespace {

enum class Breaks { Keep, AsBlanks };

// Escapes `text` for roff, assumed to start a line. A line break either stays
// one, an empty line becoming ".sp", or becomes a blank; `hyphens` says
// whether "-" becomes the minus sign "\-" that options need.
std::string escape(std::string_view text, Breaks breaks, bool hyphens = true) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  bool paragraph = false;  // an empty line came: a break before the next text
  std::size_t blanks = 0;  // blanks not written yet, for none may end a line
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    char32_t c = piece.scalar;
    if (c == U'\n' && breaks == Breaks::Keep) {
      if (blanks > 0 && !line_start) out.append(blanks, ' ').append("\\&");
      blanks = 0;
      if (!line_start) out.push_back('\n');
      paragraph = line_start && !out.empty();
      line_start = true;
      return;
    }
    if (c == U'\t' || c == U'\n' || c == U'\r') c = U' ';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U' ';  // control characters
    if (c == U' ') {
      ++blanks;
      return;
    }
    if (paragraph) out += ".sp\n";
    paragraph = false;
    if (line_start && blanks == 0 && (c == U'.' || c == U'\'')) out += "\\&";
    out.append(blanks, ' ');
    blanks = 0;
    line_start = false;
    switch (c) {
      case U'\\':
        out += "\\e";
        return;
      case U'-':
        out += hyphens ? "\\-" : "-";
        return;
      case U'\'':
        out += "\\(aq";
        return;
      case U'`':
        out += "\\(ga";
        return;
      case U'"':
        out += "\\(dq";
        return;
      default:
        break;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      return;
    }
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(c));
    out += escape;
  });
  if (blanks > 0 && !line_start) out.append(blanks, ' ').append("\\&");
  if (line_start && !out.empty()) out.pop_back();  // the text's last line break
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A quoted argument of .TH (an escaped hyphen would stop the date from reading as one).
std::string th_field(std::string_view text) {
  return "\"" + escape(text, Breaks::AsBlanks, false) + "\"";
}

std::string bold(std::string_view text) {
  return "\\fB" + roff_escape_line(text) + "\\fR";
}
std::string italic(std::string_view text) {
  return "\\fI" + roff_escape_line(text) + "\\fR";
}

// The value names as the page shows them: each once, bracketed for an optional
// positional, and "..." where more values may follow. One name stands for as
// many values as a fixed count asks for; otherwise a minimum above the names
// shown is said in the entry's notes.
struct ValueForm {
  std::string text;
  std::size_t shown = 0;  // values the names stand for
};

ValueForm value_form(const Arg& arg) {
  ValueForm form;
  if (!arg.takes_values()) return form;
  const auto range = arg.num_values();
  std::vector<std::string> names = arg.value_names();
  if (names.empty()) names.push_back(arg.id());
  if (names.size() == 1 && range.min == range.max) names.assign(range.min, names.front());
  const bool bracketed = arg.is_positional() && !arg.is_required();
  for (const auto& name : names) {
    if (!form.text.empty()) form.text += " ";
    form.text += (bracketed ? "[" : "<") + name + (bracketed ? "]" : ">");
  }
  form.shown = names.size();
  if (range.max > form.shown || (arg.is_positional() && arg.accumulates())) form.text += "...";
  return form;
}

// The display form with the names in bold and the value names in italics.
std::string display_form_roff(const Arg& arg) {
  std::string out;
  if (arg.short_name() && arg.long_name()) {
    std::string letter = "-";
    diagnostic::utf8::append(letter, *arg.short_name());
    out = bold(letter) + ", ";
  }
  const auto name = display_name(arg);
  const auto values = value_form(arg).text;
  if (!name.empty()) out += bold(name);
  if (!arg.negation().empty()) out += ", " + bold("--" + arg.negation());
  if (!name.empty() && !values.empty()) out += " ";
  if (!values.empty()) out += italic(values);
  return out;
}

void argument(std::string& page, const Arg& arg) {
  page += ".TP\n" + display_form_roff(arg) + "\n";
  const auto& help = arg.long_help().empty() ? arg.help() : arg.long_help();
  if (const auto text = roff_escape(help); !text.empty()) page += text + "\n";
  std::vector<const PossibleValue*> values;
  for (const auto& value : arg.possible_values()) {
    if (!value.hidden) values.push_back(&value);
  }
  if (arg.takes_values() && !values.empty()) {
    page += ".RS\n.PP\nPossible values:\n";
    for (const auto* value : values) {
      page += ".IP \\(bu 2\n" + bold(value->text);
      if (const auto text = roff_escape(value->help); !text.empty()) page += ":\n" + text;
      page += "\n";
    }
    page += ".RE\n";
  }
  if (const auto min = arg.num_values().min; arg.takes_values() && min > value_form(arg).shown) {
    page += ".IP\n[at least " + std::to_string(min) + " values]\n";
  }
  // The variable's name only: the page is the same whatever the environment of its making.
  if (const auto& variable = arg.env(); !variable.empty()) {
    page += ".IP\n[env: " + roff_escape_line(variable) + "]\n";
  }
  if (arg.takes_values() && !arg.defaults().empty()) {
    std::string defaults;
    for (const auto& value : arg.defaults()) defaults += (defaults.empty() ? "" : " ") + value;
    page += ".IP\n[default: " + roff_escape_line(defaults) + "]\n";
  }
}

// The usage line of the help, in roff.
std::string synopsis(const Command& command, std::string_view program) {
  std::string line = bold(program);
  detail::for_each_usage_part(command, {}, [&](const detail::UsagePart& part) {
    switch (part.kind) {
      case detail::UsagePart::Kind::Options:
        line += " [OPTIONS]";
        break;
      case detail::UsagePart::Kind::Arg:
        line += " " + display_form_roff(*part.arg);
        break;
      case detail::UsagePart::Kind::Group:
        line += " <";
        for (std::size_t i = 0; i < part.members.size(); ++i) {
          if (i > 0) line += "|";
          line += display_form_roff(*part.members[i]);
        }
        line += ">";
        break;
      case detail::UsagePart::Kind::Subcommand:
        line += part.required ? " \\fI<COMMAND>\\fR" : " \\fI[COMMAND]\\fR";
        break;
    }
  });
  return line;
}

// The arguments of a subcommand, each an entry, section by section as the
// help lists them. The globals from above are described where they are declared.
void entries(std::string& page, const Command& command) {
  for (const auto& section : detail::sections_of(command)) {
    for (const Arg* arg : section.args) {
      if (!arg->is_inherited_global()) argument(page, *arg);
    }
  }
}

// A command above a subcommand, and the path that names it on the page.
struct Above {
  const Command* command;
  std::string path;
};

// For each command above `sub` whose globals it takes, a paragraph that
// names them.
std::string globals_that_apply(const Command& sub, const std::vector<Above>& above) {
  std::string text;
  for (const auto& [command, path] : above) {
    std::string names;
    for (const auto& arg : command->args()) {
      if (!arg.is_global() || arg.is_inherited_global() || arg.is_hidden()) continue;
      const Arg* copy = sub.find(arg.id());
      if (!copy || !copy->is_inherited_global()) continue;
      names += (names.empty() ? "" : ", ") + bold(display_name(arg));
    }
    if (!names.empty()) {
      text += ".PP\nThe global options of " + bold(path) + " apply as well: " + names + ".\n";
    }
  }
  return text;
}

// A subsection for each subcommand, and below it for each of its own, named
// by the path to it: its about text, its synopsis, its entries and the
// globals it takes. The added help subcommand has none: the page is the help.
void subcommand_sections(std::string& page, const Command& command, std::vector<Above>& above) {
  for (const Command* sub : displayed_subcommands(command)) {
    if (sub->is_help_subcommand()) continue;
    const std::string path = above.back().path + " " + sub->name();
    page += ".SS " + roff_escape_line(path) + "\n";
    const auto& about = sub->long_about().empty() ? sub->about() : sub->long_about();
    // A paragraph break only between two texts: none may follow the heading.
    if (const auto text = roff_escape(about); !text.empty()) page += text + "\n.PP\n";
    page += synopsis(*sub, path) + "\n";
    entries(page, *sub);
    page += globals_that_apply(*sub, above);
    above.push_back({sub, path});
    subcommand_sections(page, *sub, above);
    above.pop_back();
  }
}

// The statuses run_command() gives.
std::string exit_status(const Command& command) {
  const bool version = std::any_of(
      command.args().begin(), command.args().end(),
      [](const Arg& arg) { return detail::action_of(arg).shows == detail::Shows::Version; });
  const std::pair<int, std::string> statuses[] = {
      {kExitSuccess,
       std::string("Success; also after showing the help") + (version ? " or the version." : ".")},
      {kExitFailure, "Failure, including output that could not be written."},
      {kExitUsageError, "The command line was wrong; the error is on standard error."},
  };
  std::string section = ".SH EXIT STATUS\n";
  for (const auto& [status, meaning] : statuses) {
    section += ".TP\n.B " + std::to_string(status) + "\n" + roff_escape(meaning) + "\n";
  }
  return section;
}

}  // namespace

std::string roff_escape(std::string_view text) {
  return escape(text, Breaks::Keep);
}

std::string roff_escape_line(std::string_view text) {
  return escape(text, Breaks::AsBlanks);
}

std::string man_page(const Command& command, std::string_view program, std::string_view date,
                     int section) {
  command.expect_frozen();
  std::string page;
  page += ".TH " + th_field(upper(program)) + " " + std::to_string(section) + " " + th_field(date) +
          " " + th_field(command.name() + " " + command.version()) + " \"User Commands\"\n";
  page +=
      ".SH NAME\n" + roff_escape_line(program) + " \\- " + roff_escape_line(command.about()) + "\n";
  page += ".SH SYNOPSIS\n" + synopsis(command, program) + "\n";
  if (const auto text = roff_escape(command.long_about()); !text.empty()) {
    page += ".SH DESCRIPTION\n" + text + "\n";
  }

  // A section of the page for each of the help: ARGUMENTS, OPTIONS and the
  // arguments' own headings.
  for (const auto& [heading, args] : detail::sections_of(command)) {
    page += ".SH " + roff_escape_line(upper(heading)) + "\n";
    for (const Arg* arg : args) argument(page, *arg);
  }
  if (!command.subcommands().empty()) {
    page += ".SH COMMANDS\n";
    std::vector<Above> above{{&command, std::string(program)}};
    subcommand_sections(page, command, above);
  }
  page += exit_status(command);
  if (const auto text = roff_escape_line(command.version()); !text.empty()) {
    page += ".SH VERSION\n" + text + "\n";
  }
  return page;
}

}  // namespace vennastrel::cli
