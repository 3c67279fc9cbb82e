#include "vennastrel/harness/registry.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "registered.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::harness {
namespace {

// Where a case was registered: the position of its registration among the
// cases, or among the tables with the row's position. The same executable
// registers the same way each time it starts, so a child of --isolate can
// build the one case its parent names without building the others.
struct Entry {
  bool table = false;
  std::size_t slot = 0;
  std::uint32_t row = 0;
};

std::string entry_text(const Entry& entry) {
  std::string text = (entry.table ? "t" : "c") + std::to_string(entry.slot);
  if (entry.table) text += "." + std::to_string(entry.row);
  return text;
}

std::optional<Entry> parse_entry(std::string_view text) {
  if (text.empty() || (text[0] != 't' && text[0] != 'c')) return std::nullopt;
  Entry entry{.table = text[0] == 't'};
  const char* end = text.data() + text.size();
  auto read = std::from_chars(text.data() + 1, end, entry.slot);
  if (read.ec != std::errc()) return std::nullopt;
  if (entry.table) {
    if (read.ptr == end || *read.ptr != '.') return std::nullopt;
    read = std::from_chars(read.ptr + 1, end, entry.row);
    if (read.ec != std::errc()) return std::nullopt;
  }
  if (read.ptr != end) return std::nullopt;
  return entry;
}

// Filled during static initialisation, from any number of files, in an
// order nobody chooses; so it is made on first use, and only read once
// main has begun.
struct Registry {
  std::vector<detail::Registration> registrations;
  std::deque<std::vector<CaseMark>> marks;  // stable storage for the marks of text cases
  std::deque<std::string> names;            // stable storage for names made at the start
  std::vector<CaseDescriptor> sorted;
  std::vector<Entry> entries;  // of each sorted case
  std::string problem;         // the first refused registration
  std::optional<Entry> only;   // a child of --isolate builds this case alone
  std::once_flag expanded;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// A child of --isolate is started as "PROGRAM --isolated-case INDEX
// --registry-entry ENTRY" and what the run passes on; the C library hands
// the command line to the functions of .init_array, before main and before
// any case is built.
void capture_isolated_entry(int argc, char** argv, char**) {
  if (argc < 5 || std::strcmp(argv[1], "--isolated-case") != 0 || argv[3] != kRegistryEntryOption) {
    return;
  }
  registry().only = parse_entry(argv[4]);
}
[[gnu::used, gnu::section(".init_array")]] void (*const kCaptureIsolatedEntry)(
    int, char**, char**) = &capture_isolated_entry;

std::string_view view(Text text) {
  return {text.data(), text.size()};
}

constexpr CaseSite site_at(const char* file, std::uint32_t line) {
  return {file, line, 0, line, 0};
}

// Whether a macro's argument, as written, is a string literal.
bool is_literal(std::string_view spelling) {
  if (spelling.starts_with("u8")) spelling.remove_prefix(2);
  if (spelling.starts_with('R')) spelling.remove_prefix(1);
  return spelling.starts_with('"');
}

void append_hex(std::string& out, std::string_view& rest, std::size_t digits) {
  std::uint32_t value = 0;
  std::size_t taken = 0;
  for (; taken < rest.size() && (digits == 0 || taken < digits); ++taken) {
    const char c = rest[taken];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  rest.remove_prefix(taken);
  if (digits == 0) {
    out.push_back(static_cast<char>(value & 0xFF));  // \x: a byte
  } else {
    diagnostic::utf8::append(out, static_cast<char32_t>(value));
  }
}

// The text of string literals as the compiler reads them: escapes, raw
// literals and literals written one after another.
std::string literal_text(std::string_view spelling) {
  std::string out;
  std::string_view rest = spelling;
  while (!rest.empty()) {
    if (rest.front() == ' ') {
      rest.remove_prefix(1);
      continue;
    }
    if (rest.starts_with("u8")) rest.remove_prefix(2);
    if (rest.starts_with("R\"")) {
      rest.remove_prefix(2);
      const auto open = rest.find('(');
      if (open == std::string_view::npos) break;
      const std::string close = ")" + std::string(rest.substr(0, open)) + "\"";
      const auto end = rest.find(close, open + 1);
      if (end == std::string_view::npos) break;
      out.append(rest.substr(open + 1, end - open - 1));
      rest.remove_prefix(end + close.size());
      continue;
    }
    if (!rest.starts_with('"')) break;
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() != '"') {
      char c = rest.front();
      rest.remove_prefix(1);
      if (c != '\\' || rest.empty()) {
        out.push_back(c);
        continue;
      }
      c = rest.front();
      rest.remove_prefix(1);
      // The simple escapes, each letter followed by the character it stands for.
      static constexpr std::string_view kSimple = "n\nt\tr\ra\ab\bf\fv\v";
      if (const auto at = kSimple.find(c); at != std::string_view::npos && at % 2 == 0) {
        out.push_back(kSimple[at + 1]);
        continue;
      }
      switch (c) {
        case 'x':
          append_hex(out, rest, 0);
          break;
        case 'u':
          append_hex(out, rest, 4);
          break;
        case 'U':
          append_hex(out, rest, 8);
          break;
        default:
          if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int i = 0; i < 2 && !rest.empty() && rest.front() >= '0' && rest.front() <= '7';
                 ++i) {
              value = value * 8 + (rest.front() - '0');
              rest.remove_prefix(1);
            }
            out.push_back(static_cast<char>(value & 0xFF));
          } else {
            out.push_back(c);  // \" \' \\ \?
          }
      }
    }
    if (!rest.empty()) rest.remove_prefix(1);  // the closing quote
  }
  return out;
}

std::string_view part_text(std::string_view spelling, std::string& storage) {
  if (!is_literal(spelling)) return spelling;
  storage = literal_text(spelling);
  return storage;
}

// The case's name: "SUITE::NAME", or the name alone for a text case outside any suite.
std::string_view case_name(Registry& r, const detail::Registration& registration) {
  const auto suite = view(registration.suite);
  const auto name = view(registration.name);
  if (registration.spelled) {
    if (!is_literal(suite) && !is_literal(name)) return view(registration.joined);
    std::string suite_storage, name_storage;
    return r.names.emplace_back(std::string(part_text(suite, suite_storage)) +
                                "::" + std::string(part_text(name, name_storage)));
  }
  if (suite.empty()) return name;
  return r.names.emplace_back(std::string(suite) + "::" + std::string(name));
}

CaseDescriptor descriptor_of(Registry& r, const detail::Registration& registration) {
  CaseDescriptor descriptor{.name = case_name(r, registration),
                            .site = site_at(registration.file, registration.line),
                            .function = registration.function};
  detail::apply(descriptor, {registration.marks, registration.mark_count});
  return descriptor;
}

struct Keyed {
  CaseDescriptor descriptor;
  Entry entry;
};

class Expander final : public detail::RowSink {
 public:
  Expander(Registry& registry, const detail::Registration& table, std::size_t slot,
           std::vector<Keyed>& out)
      : registry_(registry),
        table_(table),
        slot_(slot),
        out_(out),
        base_(descriptor_of(registry, table)) {}
  void add_row(Text label, bool labelled, const void* row, std::uint32_t index) override {
    // "suite::name/" names no row: filters and reports could not tell it.
    if (labelled && label.empty() && registry_.problem.empty()) {
      registry_.problem = "the row at position " + std::to_string(index) + " of the table " +
                          diagnostic::quote(base_.name) + " has an empty label";
    }
    const std::string row_name = labelled ? std::string(view(label)) : std::to_string(index);
    auto& name = registry_.names.emplace_back(std::string(base_.name) + "/" + row_name);
    CaseDescriptor descriptor = base_;
    descriptor.name = name;
    descriptor.function = nullptr;
    descriptor.function_with_data = table_.run_with_data;
    descriptor.data = row;
    out_.push_back({descriptor, {.table = true, .slot = slot_, .row = index}});
  }

 private:
  Registry& registry_;
  const detail::Registration& table_;
  std::size_t slot_;
  std::vector<Keyed>& out_;
  CaseDescriptor base_;
};

// The one case a child of --isolate runs: nothing else is built or sorted.
void build_only(Registry& r, const Entry& entry) {
  std::vector<Keyed> built;
  if (entry.slot < r.registrations.size()) {
    const auto& registration = r.registrations[entry.slot];
    if (entry.table && registration.expand) {
      Expander expander(r, registration, entry.slot, built);
      registration.expand(registration, expander, true, entry.row);
    } else if (!entry.table && !registration.expand) {
      built.push_back({descriptor_of(r, registration), entry});
    }
  }
  for (const auto& keyed : built) r.sorted.push_back(keyed.descriptor);
}

void build_all(Registry& r) {
  std::vector<Keyed> all;
  all.reserve(r.registrations.size());
  for (std::size_t i = 0; i < r.registrations.size(); ++i) {
    const auto& registration = r.registrations[i];
    if (registration.expand) {
      Expander expander(r, registration, i, all);
      registration.expand(registration, expander, false, 0);
    } else {
      all.push_back({descriptor_of(r, registration), {.slot = i}});
    }
  }
  r.sorted.reserve(all.size());
  r.entries.reserve(all.size());
  const auto before = [&all](std::size_t a, std::size_t b) {
    return all[a].descriptor.name < all[b].descriptor.name;
  };
  // Files register their cases in the order they are written, and are
  // linked in an order of their own: often that is the order of the names
  // already, which one look confirms.
  bool sorted = true;
  for (std::size_t i = 1; i < all.size() && sorted; ++i) sorted = !before(i, i - 1);
  if (sorted) {
    for (auto& keyed : all) {
      r.sorted.push_back(keyed.descriptor);
      r.entries.push_back(keyed.entry);
    }
    return;
  }
  // Stable, so that two cases of one name keep the order of registration
  // and the run can name both; positions are sorted, cheaper to move than cases.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), before);
  for (const std::size_t i : order) {
    r.sorted.push_back(all[i].descriptor);
    r.entries.push_back(all[i].entry);
  }
}

bool is_registry(const Registry& r, std::span<const CaseDescriptor> cases) {
  return !cases.empty() && cases.data() == r.sorted.data() && cases.size() == r.sorted.size();
}

}  // namespace

namespace detail {

void apply(CaseDescriptor& descriptor, std::span<const CaseMark> marks) {
  for (const auto& mark : marks) {
    switch (mark.what) {
      case CaseMark::What::None:
        break;
      case CaseMark::What::Ignored:
        descriptor.ignored = true;
        descriptor.ignore_reason = view(mark.text);
        break;
      case CaseMark::What::ExpectedToFail:
        descriptor.expect_failure = ExpectFailure::Yes;
        descriptor.expected_message = view(mark.text);
        break;
      case CaseMark::What::Kind:
        descriptor.kind = mark.kind;
        break;
      case CaseMark::What::Tags: {
        const auto tags = view(mark.text);
        if (tags.find("[.") != std::string_view::npos ||
            tags.find("[!hide]") != std::string_view::npos) {
          descriptor.ignored = true;
        }
        if (tags.find("[!shouldfail]") != std::string_view::npos) {
          descriptor.expect_failure = ExpectFailure::Yes;
        }
        break;
      }
    }
  }
}

bool register_case(const Registration& registration) {
  registry().registrations.push_back(registration);
  return true;
}

bool register_text_case(Text suite, const char* file, std::uint32_t line, void (*function)(),
                        const MarkedName& name, std::initializer_list<CaseMark> marks) {
  Registry& r = registry();
  auto& kept = r.marks.emplace_back(name.marks, name.marks + name.count);
  kept.insert(kept.end(), marks.begin(), marks.end());
  r.registrations.push_back({.suite = suite,
                             .name = name.name,
                             .file = file,
                             .line = line,
                             .function = function,
                             .marks = kept.data(),
                             .mark_count = kept.size()});
  return true;
}

}  // namespace detail

std::span<const CaseDescriptor> registered_cases() {
  Registry& r = registry();
  std::call_once(r.expanded, [&r] {
    if (r.only) {
      build_only(r, *r.only);
    } else {
      build_all(r);
    }
  });
  return r.sorted;
}

std::string_view registration_problem(std::span<const CaseDescriptor> cases) {
  const Registry& r = registry();
  return is_registry(r, cases) ? std::string_view(r.problem) : std::string_view();
}

std::optional<std::string> registry_entry(std::span<const CaseDescriptor> cases,
                                          std::size_t index) {
  const Registry& r = registry();
  if (!is_registry(r, cases) || index >= r.entries.size()) return std::nullopt;
  return entry_text(r.entries[index]);
}

const CaseDescriptor* isolated_registered_case() {
  const Registry& r = registry();
  return r.only && r.sorted.size() == 1 ? &r.sorted.front() : nullptr;
}

}  // namespace vennastrel::harness
