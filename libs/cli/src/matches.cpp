/*
 * Looks up, removes and reports type mismatches for the entries of a Matches, which sit in one
 * vector searched linearly by id, so the first entry with a given id wins.
 */
#include "vennastrel/cli/matches.hpp"

#include <algorithm>

namespace vennastrel::cli {

const Matches::Entry* Matches::find(std::string_view id) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return entry.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

void Matches::erase(const Entry* entry) {
  // The entry must point into entries_ (as find returns); its offset from data() is its index, and
  // erasing shifts the later entries down.
  entries_.erase(entries_.begin() + (entry - entries_.data()));
}

void Matches::mismatch(const Entry& entry, const std::type_info& requested) {
  detail::abort_on_type_mismatch(entry.id, "access", requested, entry.values.type());
}

}  // namespace vennastrel::cli
