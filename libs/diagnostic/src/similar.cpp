/*
 * Scores how alike two texts are by Jaro similarity over Unicode scalar values, and picks which
 * declared candidates a mistyped text may have meant. Pure ASCII texts are compared byte for byte,
 * and any other text is first decoded lossily to scalars. similar_candidates drops candidates
 * whose length in scalars is more than ten times the other's, keeps the rest whose score passes
 * kSimilarityThreshold, and orders them from least to most alike. suggestion_for prefers a
 * candidate that differs only in ASCII case when asked to, and otherwise takes the last and best
 * of those candidates.
 */
#include "vennastrel/diagnostic/similar.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::diagnostic {
namespace {

// The flags of which positions matched, on the stack for the short texts
// that option names and values are, so that a comparison allocates nothing.
class MatchFlags {
 public:
  // Both branches start all false: make_unique<bool[]> value-initialises its array, and the inline
  // array is filled. Sizes up to 64 take no allocation at all.
  explicit MatchFlags(std::size_t size) {
    if (size > kInline) {
      heap_ = std::make_unique<bool[]>(size);
      data_ = heap_.get();
    } else {
      inline_.fill(false);
      data_ = inline_.data();
    }
  }
  bool& operator[](std::size_t i) { return data_[i]; }

 private:
  static constexpr std::size_t kInline = 64;
  std::array<bool, kInline> inline_;
  std::unique_ptr<bool[]> heap_;
  bool* data_;
};

template <typename Char>
double jaro(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty() ? 1.0 : 0.0;
  const std::size_t longer = std::max(a.size(), b.size());
  // Two characters count as matching only within this distance of each other: half the longer
  // length minus one, and never below zero. For MARTHA and MARHTA, longer is 6 and window is 2;
  // for one-character texts it is 0.
  const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;

  MatchFlags a_matched(a.size()), b_matched(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Searches b from i - window to i + window, clipped at both ends of b, so i - window is never
    // taken when it would wrap below zero.
    const std::size_t from = i > window ? i - window : 0;
    const std::size_t to = std::min(b.size(), i + window + 1);
    for (std::size_t j = from; j < to; ++j) {
      // Each position of b matches at most once, and i takes the first free equal character in its
      // window.
      if (b_matched[j] || a[i] != b[j]) continue;
      a_matched[i] = b_matched[j] = true;
      ++matches;
      break;
    }
  }
  // Returning here also keeps m from being zero in the division below.
  if (matches == 0) return 0.0;

  std::size_t out_of_order = 0;
  // Pairs the k-th matched character of a with the k-th matched character of b. Both sides have
  // `matches` flags set, so j never runs past b.
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++out_of_order;
    ++j;
  }
  // Each swapped pair shows up as two mismatches. For MARTHA against MARHTA there are 6 matches
  // and the T/H and H/T mismatches give 2, so 1 transposition and (6/6 + 6/6 + 5/6) / 3 = 0.944.
  const std::size_t transpositions = out_of_order / 2;
  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          (m - static_cast<double>(transpositions)) / m) /
         3.0;
}

bool is_ascii(std::string_view text) {
  return utf8::ascii_run_end(text, 0) == text.size();
}

}  // namespace

double jaro_similarity(std::u32string_view a, std::u32string_view b) {
  return jaro(a, b);
}

double jaro_similarity(std::string_view a, std::string_view b) {
  // In ASCII a byte is a scalar value, so the bytes compare as they are.
  if (is_ascii(a) && is_ascii(b)) return jaro(a, b);
  return jaro<char32_t>(utf8::decode_lossy(a), utf8::decode_lossy(b));
}

bool may_be_similar(std::size_t a_length, std::size_t b_length) {
  const std::size_t shorter = std::min(a_length, b_length);
  const std::size_t longer = std::max(a_length, b_length);
  // longer <= 10 * shorter, written so that it cannot overflow.
  return longer / 10 < shorter || (longer / 10 == shorter && longer % 10 == 0);
}

std::vector<std::string> similar_candidates(std::string_view typed,
                                            std::span<const std::string> candidates) {
  // An empty typed text has no suggestions.
  if (typed.empty()) return {};
  // A typed text far longer than every candidate (pasted data, a runaway
  // script) is never decoded or compared.
  const std::size_t typed_length = utf8::scalar_count(typed);
  // Holds views into the candidates span, which stays alive until they are copied into result.
  std::vector<std::pair<double, std::string_view>> kept;
  for (const auto& candidate : candidates) {
    // Both lengths count scalar values, not bytes, so an accented letter counts as one.
    if (!may_be_similar(typed_length, utf8::scalar_count(candidate))) continue;
    const double similarity = jaro_similarity(typed, candidate);
    if (similarity > kSimilarityThreshold) kept.emplace_back(similarity, candidate);
  }
  // Sorting is ascending and stable: equal scores keep candidate order, so the later of two tied
  // candidates ends up last.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> result;
  result.reserve(kept.size());
  for (const auto& [similarity, candidate] : kept) result.emplace_back(candidate);
  return result;
}

bool equal_but_for_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> suggestion_for(std::string_view typed,
                                          std::span<const std::string> candidates,
                                          bool case_variants) {
  if (case_variants) {
    for (const auto& candidate : candidates) {
      // An exact match is skipped, so only a candidate that differs from typed in ASCII case alone
      // is returned, and the first such candidate wins.
      if (candidate != typed && equal_but_for_case(candidate, typed)) return candidate;
    }
  }
  auto similar = similar_candidates(typed, candidates);
  if (similar.empty()) return std::nullopt;
  // The back holds the highest score; among equal scores it is the latest candidate.
  return std::move(similar.back());
}

}  // namespace vennastrel::diagnostic
