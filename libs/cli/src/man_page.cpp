#include "cli/man_page.hpp"

#include <cstdio>

#include "cli/help.hpp"
#include "diagnostic/utf8.hpp"

namespace cli {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A quoted argument of .TH, where only backslashes and quotes need escapes
// (an escaped hyphen would stop the date from reading as one).
std::string th_field(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '"') {
      out += "\\(dq";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string bold(std::string_view text) {
  return "\\fB" + roff_escape(text) + "\\fR";
}
std::string italic(std::string_view text) {
  return "\\fI" + roff_escape(text) + "\\fR";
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
  const auto values = value_names_form(arg);
  if (!name.empty()) out += bold(name);
  if (!name.empty() && !values.empty()) out += " ";
  if (!values.empty()) out += italic(values);
  return out;
}

void argument(std::string& page, const Arg& arg) {
  page += ".TP\n" + display_form_roff(arg) + "\n";
  const auto& help = arg.long_help().empty() ? arg.help() : arg.long_help();
  if (!help.empty()) page += roff_escape(help) + "\n";
  std::vector<const PossibleValue*> values;
  for (const auto& value : arg.possible_values()) {
    if (!value.hidden) values.push_back(&value);
  }
  if (arg.takes_values() && !values.empty()) {
    page += ".RS\n.PP\nPossible values:\n";
    for (const auto* value : values) {
      page += ".IP \\(bu 2\n" + bold(value->text);
      if (!value->help.empty()) page += ": " + roff_escape(value->help);
      page += "\n";
    }
    page += ".RE\n";
  }
  if (arg.takes_values() && !arg.defaults().empty()) {
    std::string defaults;
    for (const auto& value : arg.defaults()) defaults += (defaults.empty() ? "" : " ") + value;
    page += ".IP\n[default: " + roff_escape(defaults) + "]\n";
  }
}

}  // namespace

std::string roff_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    const char32_t c = piece.scalar;
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    line_start = c == '\n';
    switch (c) {
      case U'\\':
        out += "\\e";
        return;
      case U'-':
        out += "\\-";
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
      case U'\t':
        out += ' ';
        return;
      default:
        break;
    }
    if (c < 0x80 && (c >= 0x20 || c == U'\n')) {
      out.push_back(static_cast<char>(c));
      return;
    }
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(c));
    out += c < 0x20 || c == 0x7F ? std::string(" ") : std::string(escape);
  });
  return out;
}

std::string man_page(Command& command, std::string_view program, std::string_view date,
                     int section) {
  command.complete();
  std::string page;
  page += ".TH " + th_field(upper(program)) + " " + std::to_string(section) + " " + th_field(date) +
          " " + th_field(command.name() + " " + command.version()) + " \"User Commands\"\n";
  page += ".SH NAME\n" + roff_escape(program) + " \\- " + roff_escape(command.about()) + "\n";

  // The usage line as the help shows it, under the program's own name.
  Command named = command;
  named.program_name(program);
  const auto usage = plain_text(usage_text(named));
  page += ".SH SYNOPSIS\n" + bold(named.display_name()) +
          roff_escape(std::string_view(usage).substr(named.display_name().size())) + "\n";
  if (!command.long_about().empty()) {
    page += ".SH DESCRIPTION\n" + roff_escape(command.long_about()) + "\n";
  }

  bool any_positional = false, any_option = false;
  for (const auto& arg : command.args()) {
    if (arg.is_hidden()) continue;
    (arg.is_positional() ? any_positional : any_option) = true;
  }
  if (any_positional) {
    page += ".SH ARGUMENTS\n";
    for (const auto& arg : command.args()) {
      if (arg.is_positional() && !arg.is_hidden()) argument(page, arg);
    }
  }
  if (any_option) {
    page += ".SH OPTIONS\n";
    for (const auto& arg : command.args()) {
      if (!arg.is_positional() && !arg.is_hidden()) argument(page, arg);
    }
  }
  if (!command.version().empty()) page += ".SH VERSION\n" + roff_escape(command.version()) + "\n";
  return page;
}

}  // namespace cli
