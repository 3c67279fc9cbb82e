// What a frozen command shows, worked out in one place from its declaration:
// the sections and the visible arguments in their order, and the parts of
// its usage line. The help, the manual page and the completion scripts each
// render this, so that they list the same arguments in the same order.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions.hpp"
#include "vennastrel/cli/command.hpp"

namespace vennastrel::cli::detail {

// A heading and the visible arguments under it, in the order shown.
struct Section {
  std::string_view heading;
  std::vector<const Arg*> args;
};

// The sections that list an argument: "Arguments", "Options", then each
// heading of the arguments' own in the order it first appears. Positionals
// keep their index order; options go by display position, then by name (an
// option declared without one has the position of its declaration).
std::vector<Section> sections_of(const Command& command);

// The visible options in the order the help lists them, every section's.
std::vector<const Arg*> shown_options(const Command& command);

// One part of a usage line, after the program's name.
struct UsagePart {
  enum class Kind {
    Options,     // "[OPTIONS]": an option the line may leave out
    Arg,         // an option that is required or was used, or a positional
    Group,       // a group that needs one of `members`, none shown already: <--json|--yaml>
    Subcommand,  // "<COMMAND>" when `required`, else "[COMMAND]"
  };
  Kind kind;
  const Arg* arg = nullptr;
  std::span<const Arg* const> members;
  bool required = false;
};

// Calls `visit` with each part of the usage line in order: "[OPTIONS]" when
// nothing counts as used and an option may be left out, the options that
// are required or named in `used` (by id), each group that needs a member
// none of which is shown already, the visible positionals and the
// subcommand. A hidden option shows only where it was used.
template <typename Visit>
void for_each_usage_part(const Command& command, std::span<const std::string> used, Visit&& visit) {
  const auto& args = command.args();
  const auto is_used = [&](const Arg& arg) {
    return std::find(used.begin(), used.end(), arg.id()) != used.end();
  };
  const auto shown = [&](const Arg& arg) {
    return is_used(arg) || (arg.is_required() && !arg.is_hidden());
  };
  if (used.empty() && std::any_of(args.begin(), args.end(), [](const Arg& arg) {
        return !arg.is_positional() && !shows_text(arg) && !arg.is_required() && !arg.is_hidden();
      })) {
    visit(UsagePart{UsagePart::Kind::Options, nullptr, {}, false});
  }
  for (const auto& arg : args) {
    if (arg.is_positional() || shows_text(arg) || !shown(arg)) continue;
    visit(UsagePart{UsagePart::Kind::Arg, &arg, {}, false});
  }
  std::vector<const Arg*> members;
  for (const auto& group : command.groups()) {
    if (!group.needs_one()) continue;
    members.clear();
    bool any_shown = false;
    for (const auto& id : group.members()) {
      const Arg* member = command.find(id);
      if (!member) continue;
      any_shown = any_shown || shown(*member);
      if (!member->is_hidden()) members.push_back(member);
    }
    if (any_shown || members.empty()) continue;
    visit(UsagePart{UsagePart::Kind::Group, nullptr, members, false});
  }
  for (const auto& arg : args) {
    if (arg.is_positional() && !arg.is_hidden())
      visit(UsagePart{UsagePart::Kind::Arg, &arg, {}, false});
  }
  if (!command.subcommands().empty()) {
    visit(UsagePart{UsagePart::Kind::Subcommand, nullptr, {}, command.is_subcommand_required()});
  }
}

}  // namespace vennastrel::cli::detail
