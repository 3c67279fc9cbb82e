/*
 * Groups a frozen command's visible arguments into headed sections for help output. Arguments go
 * under their own heading, else under "Arguments" or "Options", with custom headings following
 * those two in the order first met. Within a section options are ordered by display position, then
 * by a key on their short or long name, and empty sections are dropped. shown_options flattens
 * those sections into the options alone.
 */
#include "layout.hpp"

#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::cli::detail {
namespace {

// Where an option without a display position goes: after every declared one.
constexpr std::size_t kNoDisplayOrder = 999;

std::string sort_key(const Arg& arg) {
  // Without a short name the key is the long name, else the id.
  if (!arg.short_name()) return arg.long_name().value_or(arg.id());
  const char32_t letter = *arg.short_name();
  std::string key;
  const bool lower = letter >= U'a' && letter <= U'z';
  const bool upper = letter >= U'A' && letter <= U'Z';
  diagnostic::utf8::append(key, upper ? letter - U'A' + U'a' : letter);
  // A lowercase letter sorts before its capital: "-a" gives "a0", "-A" gives "a1", and both come
  // before "-b" ("b0").
  key.push_back(lower ? '0' : '1');
  return key;
}

}  // namespace

std::vector<Section> sections_of(const Command& command) {
  command.expect_frozen();
  // The two default sections are created first so they lead even when a custom heading is met
  // earlier.
  std::vector<Section> sections{{"Arguments", {}}, {"Options", {}}};
  for (const auto& arg : command.args()) {
    if (arg.is_hidden()) continue;
    // Each alternative a view: a conditional of a string and a literal would be a temporary string.
    const std::string_view heading =
        !arg.help_heading().empty()
            ? std::string_view(arg.help_heading())
            : std::string_view(arg.is_positional() ? "Arguments" : "Options");
    auto section = std::find_if(sections.begin(), sections.end(),
                                [&](const Section& s) { return s.heading == heading; });
    // A new heading is appended, so custom sections follow in the order they first appear.
    if (section == sections.end()) section = sections.insert(sections.end(), {heading, {}});
    if (section->args.empty()) section->args.reserve(command.args().size());
    section->args.push_back(&arg);
  }
  const auto before = [](const Arg* a, const Arg* b) {
    // A positional argument never sorts before another, so the sort does not move positionals.
    if (a->is_positional() || b->is_positional()) return false;
    // Options without a display position share 999 and then fall back to the name key.
    const auto order_a = a->display_order().value_or(kNoDisplayOrder);
    const auto order_b = b->display_order().value_or(kNoDisplayOrder);
    if (order_a != order_b) return order_a < order_b;
    return sort_key(*a) < sort_key(*b);
  };
  for (auto& section : sections) {
    // Options are usually declared in the order they are shown.
    if (!std::is_sorted(section.args.begin(), section.args.end(), before)) {
      std::stable_sort(section.args.begin(), section.args.end(), before);
    }
  }
  // Sections left with no visible argument, including the two defaults, are removed.
  sections.erase(std::remove_if(sections.begin(), sections.end(),
                                [](const Section& s) { return s.args.empty(); }),
                 sections.end());
  return sections;
}

// Returns the non-positional visible arguments, in section order and sorted order within each
// section.
std::vector<const Arg*> shown_options(const Command& command) {
  std::vector<const Arg*> options;
  options.reserve(command.args().size());
  for (const auto& section : sections_of(command)) {
    for (const Arg* arg : section.args) {
      if (!arg->is_positional()) options.push_back(arg);
    }
  }
  return options;
}

}  // namespace vennastrel::cli::detail
