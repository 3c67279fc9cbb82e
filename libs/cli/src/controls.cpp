/*
 * Finds and escapes the characters in declared texts that a terminal would act on, and builds a
 * copy of a command with them escaped for help output. ControlScan gives a coarse answer over many
 * texts at once; a "maybe" is then confirmed byte by byte with control_at. control_at tells a
 * two-byte C1 control apart from other 0xC2-led characters. escape_controls and first_control use
 * the same lengths, so a C1 pair is always escaped whole. with_controls_escaped runs the coarse
 * scan, then the exact test, and copies the command only when some text really holds a control.
 */
#include "controls.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/diagnostic/quote.hpp"

namespace vennastrel::cli::detail {
namespace {

// The length of the control that starts at `at`, or 0.
std::size_t control_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  // The line feed is kept because help texts are meant to break lines; DEL (0x7F) is treated as a
  // control.
  if ((c < 0x20 && c != '\n') || c == 0x7F) return 1;
  // 0xC2 starts a C1 control only when followed by 0x80–0x9F. The degree sign C2 B0 returns 0
  // because 0xB0 > 0x9F. A lone 0xC2 at the end also returns 0.
  if (c == kC1Lead && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

}  // namespace

bool holds_control(std::string_view text) {
  ControlScan scan;
  scan.add(text);
  // A "no" from the scan means no byte could begin a control, which skips the per-byte walk.
  if (!scan.may_hold()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (control_at(text, at) > 0) return true;
  }
  return false;
}

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = control_at(text, at);
    if (length == 0) {
      out.push_back(text[at++]);
      continue;
    }
    out.append(diagnostic::escaped(text.substr(at, length)));
    at += length;
  }
  return out;
}

std::string first_control(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (const std::size_t length = control_at(text, at)) {
      return diagnostic::escaped(text.substr(at, length));
    }
  }
  return {};
}

// Apart from the declaration's code, so that the copy it makes does not
// change what the compiler inlines there.
std::optional<Command> with_controls_escaped(const Command& command) {
  // Every text the help shows, at one look: nearly always the whole answer.
  ControlScan scan;
  scan.add(command.about_);
  scan.add(command.long_about_);
  scan.add(command.after_help_);
  for (const auto& arg : command.args_) {
    scan.add(arg.help());
    scan.add(arg.long_help());
    for (const auto& value : arg.possible_values()) scan.add(value.help);
  }
  for (const auto& sub : command.subcommands_) scan.add(sub.about_);
  // The coarse scan rejects most commands cheaply. nullopt tells the caller to show the original
  // command unchanged.
  if (!scan.may_hold()) return std::nullopt;

  const auto holds = [](const std::string& text) { return holds_control(text); };
  const auto arg_holds = [&](const Arg& arg) {
    return holds(arg.help()) || holds(arg.long_help()) ||
           std::any_of(arg.possible_values().begin(), arg.possible_values().end(),
                       [&](const PossibleValue& value) { return holds(value.help); });
  };
  const bool any = holds(command.about_) || holds(command.long_about_) ||
                   holds(command.after_help_) ||
                   std::any_of(command.args_.begin(), command.args_.end(), arg_holds) ||
                   std::any_of(command.subcommands_.begin(), command.subcommands_.end(),
                               [&](const Command& sub) { return holds(sub.about_); });
  if (!any) return std::nullopt;

  // A frozen copy, changed here only, where the help reads it.
  std::optional<Command> shown = command;
  const auto escape = [](std::string& text) {
    if (holds_control(text)) text = escape_controls(text);
  };
  escape(shown->about_);
  escape(shown->long_about_);
  escape(shown->after_help_);
  for (auto& arg : shown->args_) {
    // Arguments with no control are skipped entirely. Otherwise help and long help are rewritten
    // unconditionally, which is harmless because escape_controls leaves control-free text
    // unchanged. The possible values are edited on a copy and then set back.
    if (!arg_holds(arg)) continue;
    auto values = arg.possible_values();
    for (auto& value : values) escape(value.help);
    arg.help(escape_controls(arg.help())).long_help(escape_controls(arg.long_help()));
    arg.possible_values(std::move(values));
  }
  for (auto& sub : shown->subcommands_) escape(sub.about_);
  return shown;
}

}  // namespace vennastrel::cli::detail
