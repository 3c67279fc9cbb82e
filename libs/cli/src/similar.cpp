/*
 * Ranks known names by how close they are to a mistyped one. Texts are compared as decoded Unicode
 * scalars. A cheap length check first drops any candidate more than ten times longer or shorter
 * than the typed text, so a huge input is never decoded. Each remaining candidate gets a Jaro
 * score, and only those scoring above 0.7 are returned.
 */
#include "vennastrel/cli/detail/similar.hpp"

#include <algorithm>

#include "vennastrel/diagnostic/utf8.hpp"

namespace cli {

// Characters match when they are equal and lie within a window of half the longer length, less
// one. Each character of b is used at most once. Transpositions are half the matched characters
// that appear in a different order. Example: "abcd" against "abdc" has window 1, 4 matches and 2
// out of order, so 1 transposition, giving (1 + 1 + 3/4) / 3 ≈ 0.917.
double detail::jaro_similarity(std::u32string_view a, std::u32string_view b) {
  // Two empty texts count as identical, and one empty against one that is not counts as unrelated.
  if (a.empty() || b.empty()) return a.empty() && b.empty() ? 1.0 : 0.0;
  const std::size_t longer = std::max(a.size(), b.size());
  // For a longer length of 1 the window is 0, so only characters at the same position can match.
  const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;

  std::vector<bool> a_matched(a.size()), b_matched(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t from = i > window ? i - window : 0;
    const std::size_t to = std::min(b.size(), i + window + 1);
    for (std::size_t j = from; j < to; ++j) {
      // The first free equal character in the window is taken, and the break stops one character
      // of a matching twice.
      if (b_matched[j] || a[i] != b[j]) continue;
      a_matched[i] = b_matched[j] = true;
      ++matches;
      break;
    }
  }
  // Leaving here keeps the final division by m away from zero.
  if (matches == 0) return 0.0;

  std::size_t out_of_order = 0;
  // Both flag vectors hold the same number of true entries, so j always finds a matched character
  // in b for each one matched in a.
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++out_of_order;
    ++j;
  }
  const std::size_t transpositions = out_of_order / 2;
  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          (m - static_cast<double>(transpositions)) / m) /
         3.0;
}

// Examples: lengths 3 and 30 pass, since 30 / 10 equals 3 with no remainder, but 3 and 31 do not.
// Two zero lengths pass, while 0 against 5 does not.
bool detail::may_be_similar(std::size_t a_length, std::size_t b_length) {
  const std::size_t shorter = std::min(a_length, b_length);
  const std::size_t longer = std::max(a_length, b_length);
  // longer <= 10 * shorter, written so that it cannot overflow.
  return longer / 10 < shorter || (longer / 10 == shorter && longer % 10 == 0);
}

std::vector<std::string> detail::similar_candidates(std::string_view typed,
                                                    std::span<const std::string> candidates) {
  std::vector<std::pair<double, std::string>> kept;
  // An empty typed text has no suggestion.
  if (typed.empty()) return {};
  // A typed text far longer than every candidate (pasted data, a runaway
  // script) is never decoded or compared.
  const std::size_t typed_length = diagnostic::utf8::scalar_count(typed);
  std::u32string typed_scalars;
  for (const auto& candidate : candidates) {
    if (!detail::may_be_similar(typed_length, diagnostic::utf8::scalar_count(candidate))) continue;
    // The typed text is decoded once, and only when the first candidate passes the length check.
    if (typed_scalars.empty()) typed_scalars = diagnostic::utf8::decode_lossy(typed);
    const double similarity =
        detail::jaro_similarity(typed_scalars, diagnostic::utf8::decode_lossy(candidate));
    // The threshold is strict, so a score of exactly 0.7 is dropped.
    if (similarity > 0.7) kept.emplace_back(similarity, candidate);
  }
  // The sort is ascending by score, so the closest candidates come last. Being stable, it keeps
  // the input order among equal scores.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> result;
  result.reserve(kept.size());
  for (auto& [similarity, candidate] : kept) result.push_back(std::move(candidate));
  return result;
}

}  // namespace cli
