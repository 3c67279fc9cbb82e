#include "vennastrel/cli/command.hpp"

#include <algorithm>

#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace cli {
namespace {

// The last component of a program path, as a shell user would name the program.
std::string_view last_component(std::string_view path) {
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

}  // namespace

Command& Command::arg(Arg arg) {
  if (!arg.is_positional() && !arg.display_order()) arg.display_order(next_display_order_++);
  // Room for a typical command and the two flags that freeze() adds.
  if (args_.empty()) args_.reserve(8);
  args_.push_back(std::move(arg));
  return *this;
}

void Command::check_handle_type(const Arg& arg, const std::type_info& requested) {
  const auto& stored = stored_value_type(arg);
  if (requested != stored) detail::abort_on_type_mismatch(arg.id(), "handle", requested, stored);
}

Command& Command::freeze() {
  if (frozen_) return *this;
  frozen_ = true;

  std::size_t index = 0;
  for (auto& arg : args_) {
    if (arg.is_positional()) arg.index_ = ++index;
  }

  long_help_differs_ =
      !long_about_.empty() || std::any_of(args_.begin(), args_.end(), [](const Arg& arg) {
        if (arg.is_hidden()) return false;
        if (!arg.long_help().empty()) return true;
        return std::any_of(
            arg.possible_values().begin(), arg.possible_values().end(),
            [](const PossibleValue& value) { return !value.hidden && !value.help.empty(); });
      });

  const auto has_action = [&](ArgAction action) {
    return std::any_of(args_.begin(), args_.end(),
                       [&](const Arg& arg) { return arg.action() == action; });
  };
  const auto add_flag = [&](std::string id, char32_t letter, ArgAction action) -> Arg& {
    Arg flag(id);
    if (!find_long(id)) flag.long_name(id);
    if (!find_short(letter)) flag.short_name(letter);
    flag.action(action);
    args_.push_back(std::move(flag));
    return args_.back();
  };
  if (!has_action(ArgAction::Help)) {
    auto& help = add_flag("help", U'h', ArgAction::Help);
    if (long_help_differs_) {
      help.help("Print help (see more with '--help')")
          .long_help("Print help (see a summary with '-h')");
    } else {
      help.help("Print help");
    }
  }
  if (!version_.empty() && !has_action(ArgAction::Version)) {
    add_flag("version", U'V', ArgAction::Version).help("Print version");
  }
  return *this;
}

std::string Command::help_flag() const {
  for (const auto& arg : args_) {
    if (arg.action() != ArgAction::Help) continue;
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

void Command::record_program_path(std::string_view path) {
  if (bin_name_) return;
  const auto name = last_component(path);
  // Shown in every usage line: escaped, so that a program path cannot send
  // control sequences to the terminal.
  if (!name.empty() && diagnostic::utf8::is_valid(name)) bin_name_ = diagnostic::escaped(name);
}

}  // namespace cli
