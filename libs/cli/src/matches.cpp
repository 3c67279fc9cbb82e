#include "cli/matches.hpp"

#include <algorithm>

namespace cli {

const Matches::Entry* Matches::find(std::string_view id) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return entry.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

void Matches::erase(const Entry* entry) {
  entries_.erase(entries_.begin() + (entry - entries_.data()));
}

void Matches::mismatch(const Entry& entry, const std::type_info& requested) {
  const std::string message = "Mismatch between definition and access of `" + entry.id +
                              "`. Could not downcast to " + readable_type_name(requested) +
                              ", need to downcast to " + readable_type_name(entry.values.type()) +
                              "\n";
  std::fputs(message.c_str(), stderr);
  std::abort();
}

}  // namespace cli
