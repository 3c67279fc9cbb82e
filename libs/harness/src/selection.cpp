#include "selection.hpp"

#include <algorithm>

#include "escape.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/similar.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::harness {
namespace {

// A filter as its text reads: a "-" first excludes (the text of --skip
// always does); a "*" or "?" that no backslash escapes makes it a glob over
// the whole name, else it is a substring (the whole name under --exact). A
// backslash before "*", "?", another backslash or a leading "-" makes that
// character literal; any other backslash is itself.
struct Filter {
  enum class Token : unsigned char { Byte, One, Any };  // a byte, "?", "*"
  std::vector<Token> tokens;
  std::string bytes;  // the byte of each Byte token, in order; the text of a literal filter
  bool glob = false;
  bool exclude = false;
};

Filter parse_filter(std::string_view text, bool exclude) {
  Filter filter;
  filter.exclude = exclude;
  if (!exclude && text.starts_with('-')) {
    filter.exclude = true;
    text.remove_prefix(1);
  }
  if (text.starts_with("\\-")) text.remove_prefix(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() &&
        (text[i + 1] == '*' || text[i + 1] == '?' || text[i + 1] == '\\')) {
      c = text[++i];
    } else if (c == '*' || c == '?') {
      filter.tokens.push_back(c == '*' ? Filter::Token::Any : Filter::Token::One);
      filter.glob = true;
      continue;
    }
    filter.tokens.push_back(Filter::Token::Byte);
    filter.bytes += c;
  }
  return filter;
}

// Whether the glob matches the whole of `name`: "?" takes one UTF-8
// character (an ill-formed sequence counts as one), "*" any run of them. On a
// mismatch the walk resumes after the last "*", which takes one character
// more: the classic two-pointer walk, at most tokens times bytes.
bool glob_matches(const Filter& glob, std::string_view name) {
  const auto& tokens = glob.tokens;
  std::size_t t = 0, b = 0, at = 0;  // the token, its byte, the name's offset
  bool starred = false;
  std::size_t star_t = 0, star_b = 0, star_at = 0;  // just after the last "*"
  while (at < name.size()) {
    if (t < tokens.size()) {
      const Filter::Token token = tokens[t];
      if (token == Filter::Token::Any) {
        starred = true;
        star_t = ++t;
        star_b = b;
        star_at = at;
        continue;
      }
      if (token == Filter::Token::One) {
        diagnostic::utf8::next(name, at);
        ++t;
        continue;
      }
      if (glob.bytes[b] == name[at]) {
        ++t, ++b, ++at;
        continue;
      }
    }
    if (!starred) return false;
    diagnostic::utf8::next(name, star_at);
    t = star_t;
    b = star_b;
    at = star_at;
  }
  while (t < tokens.size() && tokens[t] == Filter::Token::Any) ++t;
  return t == tokens.size();
}

bool matches_filter(std::string_view name, const Filter& filter, bool exact) {
  if (filter.glob) return glob_matches(filter, name);
  return exact ? name == filter.bytes : name.find(filter.bytes) != std::string_view::npos;
}

std::string_view short_name(std::string_view name) {
  const auto split = name.rfind("::");
  return split == std::string_view::npos ? name : name.substr(split + 2);
}

// A glob that matches no whole name probably meant one of these: the part
// after a "::" ("parse_*" for "numbers::parse_decimal"), else a part
// anywhere ("*decimal" for "numbers::parse_decimal_digits").
std::optional<std::string_view> meant_by_glob(std::span<const CaseDescriptor> cases,
                                              const Filter& glob) {
  for (const auto& c : cases) {
    for (auto split = c.name.find("::"); split != std::string_view::npos;
         split = c.name.find("::", split + 2)) {
      if (glob_matches(glob, c.name.substr(split + 2))) return c.name;
    }
  }
  Filter anywhere = glob;
  anywhere.tokens.insert(anywhere.tokens.begin(), Filter::Token::Any);
  anywhere.tokens.push_back(Filter::Token::Any);
  for (const auto& c : cases) {
    if (glob_matches(anywhere, c.name)) return c.name;
  }
  return std::nullopt;
}

// The case a filter that matches nothing probably meant: for a glob, as
// above; with --exact, the one whose name ends in "::FILTER"; otherwise the
// one most like the filter, whole or after its last "::", by the parser's
// similarity rule. None when nothing is alike.
std::optional<std::string_view> meant(std::span<const CaseDescriptor> cases, const Filter& filter,
                                      bool exact) {
  if (filter.glob) return meant_by_glob(cases, filter);
  const std::string_view text = filter.bytes;
  if (exact) {
    const std::string suffix = "::" + std::string(text);
    for (const auto& c : cases) {
      if (c.name.ends_with(suffix)) return c.name;
    }
  }
  std::optional<std::string_view> best;
  double best_similarity = diagnostic::kSimilarityThreshold;
  for (const auto& c : cases) {
    const double similarity = std::max(diagnostic::jaro_similarity(text, c.name),
                                       diagnostic::jaro_similarity(text, short_name(c.name)));
    if (similarity > best_similarity) {
      best_similarity = similarity;
      best = c.name;
    }
  }
  return best;
}

// The positional filters, then --skip's, each of which excludes.
std::vector<Filter> parse_filters(const Options& options) {
  std::vector<Filter> filters;
  filters.reserve(options.filters.size() + options.skip.size());
  for (const auto& text : options.filters) filters.push_back(parse_filter(text, false));
  for (const auto& text : options.skip) filters.push_back(parse_filter(text, true));
  return filters;
}

}  // namespace

Selection select(std::span<const CaseDescriptor> cases, const Options& options) {
  const std::vector<Filter> filters = parse_filters(options);
  const bool any_positive =
      std::any_of(filters.begin(), filters.end(), [](const Filter& f) { return !f.exclude; });
  Selection selection;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    bool named = !any_positive;
    bool excluded = false;
    for (const auto& filter : filters) {
      if ((filter.exclude || !named) && matches_filter(c.name, filter, options.exact)) {
        (filter.exclude ? excluded : named) = true;
        if (excluded) break;
      }
    }
    const bool kept = named && !excluded && (!options.ignored_only || c.ignored);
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

  // Only a filter that selects by itself nothing has a suggestion: an
  // exclusion that matches nothing empties no selection.
  std::vector<std::string_view> suggestions;
  for (const auto& filter : parse_filters(options)) {
    if (filter.exclude) continue;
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
