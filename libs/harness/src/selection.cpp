#include "selection.hpp"

#include <algorithm>

#include "escape.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/similar.hpp"

namespace vennastrel::harness {
namespace {

bool matches_filter(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

std::string_view short_name(std::string_view name) {
  const auto split = name.rfind("::");
  return split == std::string_view::npos ? name : name.substr(split + 2);
}

// The case a filter that matches nothing probably meant: with --exact, the
// one whose name ends in "::FILTER"; otherwise the one most like the filter,
// whole or after its last "::", by the parser's similarity rule. None when
// nothing is alike.
std::optional<std::string_view> meant(std::span<const CaseDescriptor> cases,
                                      std::string_view filter, bool exact) {
  if (exact) {
    const std::string suffix = "::" + std::string(filter);
    for (const auto& c : cases) {
      if (c.name.ends_with(suffix)) return c.name;
    }
  }
  std::optional<std::string_view> best;
  double best_similarity = diagnostic::kSimilarityThreshold;
  for (const auto& c : cases) {
    const double similarity = std::max(diagnostic::jaro_similarity(filter, c.name),
                                       diagnostic::jaro_similarity(filter, short_name(c.name)));
    if (similarity > best_similarity) {
      best_similarity = similarity;
      best = c.name;
    }
  }
  return best;
}

}  // namespace

Selection select(std::span<const CaseDescriptor> cases, const Options& options) {
  Selection selection;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto matches = [&](const std::vector<std::string>& filters) {
      return std::any_of(filters.begin(), filters.end(), [&](const std::string& filter) {
        return matches_filter(c.name, filter, options.exact);
      });
    };
    const bool named = options.filters.empty() || matches(options.filters);
    const bool kept = named && !matches(options.skip) && (!options.ignored_only || c.ignored);
    if (kept) {
      selection.indices.push_back(i);
    } else {
      ++selection.filtered_out;
    }
  }
  return selection;
}

std::string empty_selection_text(std::span<const CaseDescriptor> cases, const Options& options) {
  std::string text = "no case was selected";
  if (cases.empty()) text += ": there are no cases";
  const auto list = [&](const char* what, const std::vector<std::string>& filters) {
    if (filters.empty()) return;
    text += std::string(", ") + what;
    const char* separator = " ";
    for (const auto& filter : filters) {
      text += separator + diagnostic::quote(filter);
      separator = ", ";
    }
  };
  list(options.exact ? "names" : "filters", options.filters);
  list("skipped", options.skip);
  if (options.ignored_only) text += ", ignored cases only";

  std::vector<std::string_view> suggestions;
  for (const auto& filter : options.filters) {
    const bool matches_some = std::any_of(cases.begin(), cases.end(), [&](const auto& c) {
      return matches_filter(c.name, filter, options.exact);
    });
    if (matches_some) continue;
    const auto name = meant(cases, filter, options.exact);
    if (name && std::find(suggestions.begin(), suggestions.end(), *name) == suggestions.end()) {
      suggestions.push_back(*name);
    }
  }
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    text += i == 0 ? "; did you mean '" : i + 1 == suggestions.size() ? " or '" : ", '";
    text += terminal_text(suggestions[i]) + "'";
  }
  if (!suggestions.empty()) text += "?";
  return text;
}

}  // namespace vennastrel::harness
