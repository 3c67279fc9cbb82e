#include "vennastrel/harness/registry.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "registered.hpp"
#include "vennastrel/diagnostic/quote.hpp"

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
  std::vector<CaseDescriptor> cases;
  std::vector<detail::TableExpansion> tables;
  std::deque<std::string> row_names;  // stable storage for the rows' names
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
// --registry-entry ENTRY"; the C library hands the command line to the
// functions of .init_array, before main and before any case is built.
void capture_isolated_entry(int argc, char** argv, char**) {
  if (argc != 5 || std::strcmp(argv[1], "--isolated-case") != 0 ||
      argv[3] != kRegistryEntryOption) {
    return;
  }
  registry().only = parse_entry(argv[4]);
}
[[gnu::used, gnu::section(".init_array")]] void (*const kCaptureIsolatedEntry)(
    int, char**, char**) = &capture_isolated_entry;

struct Keyed {
  CaseDescriptor descriptor;
  Entry entry;
};

class Expander final : public detail::RowSink {
 public:
  Expander(Registry& registry, const detail::TableExpansion& table, std::size_t slot,
           std::vector<Keyed>& out)
      : registry_(registry), table_(table), slot_(slot), out_(out) {}
  void add_row(std::string label, const void* row, std::uint32_t index) override {
    // "suite::name/" names no row: filters and reports could not tell it.
    if (label.empty() && registry_.problem.empty()) {
      registry_.problem = "the row at position " + std::to_string(index) + " of the table " +
                          diagnostic::quote(table_.name) + " has an empty label";
    }
    auto& name = registry_.row_names.emplace_back(std::string(table_.name) + "/" + label);
    CaseDescriptor descriptor{
        .name = name, .site = table_.site, .function_with_data = table_.run_row, .data = row};
    for (const auto& mark : table_.marks) detail::apply(descriptor, {mark});
    out_.push_back({descriptor, {.table = true, .slot = slot_, .row = index}});
  }

 private:
  Registry& registry_;
  const detail::TableExpansion& table_;
  std::size_t slot_;
  std::vector<Keyed>& out_;
};

// The one case a child of --isolate runs: nothing else is built or sorted.
void build_only(Registry& r, const Entry& entry) {
  std::vector<Keyed> built;
  if (entry.table) {
    if (entry.slot < r.tables.size()) {
      const auto& table = r.tables[entry.slot];
      Expander expander(r, table, entry.slot, built);
      table.expand_one(table.rows, entry.row, expander);
    }
  } else if (entry.slot < r.cases.size()) {
    built.push_back({r.cases[entry.slot], entry});
  }
  for (const auto& keyed : built) r.sorted.push_back(keyed.descriptor);
}

void build_all(Registry& r) {
  std::vector<Keyed> all;
  all.reserve(r.cases.size());
  for (std::size_t i = 0; i < r.cases.size(); ++i) all.push_back({r.cases[i], {.slot = i}});
  for (std::size_t i = 0; i < r.tables.size(); ++i) {
    Expander expander(r, r.tables[i], i, all);
    r.tables[i].expand(r.tables[i].rows, expander);
  }
  // Stable, so that two cases of one name keep the order of registration
  // and the run can name both; positions are sorted, cheaper to move than cases.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&all](std::size_t a, std::size_t b) {
    return all[a].descriptor.name < all[b].descriptor.name;
  });
  r.sorted.reserve(all.size());
  r.entries.reserve(all.size());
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

void apply(CaseDescriptor& descriptor, std::initializer_list<CaseMark> marks) {
  for (const auto& mark : marks) {
    switch (mark.what) {
      case CaseMark::What::Ignored:
        descriptor.ignored = true;
        descriptor.ignore_reason = mark.text;
        break;
      case CaseMark::What::ExpectedToFail:
        descriptor.expect_failure = ExpectFailure::Yes;
        descriptor.expected_message = mark.text;
        break;
      case CaseMark::What::Kind:
        descriptor.kind = mark.kind;
        break;
    }
  }
}

void register_case(const CaseDescriptor& descriptor) {
  registry().cases.push_back(descriptor);
}

void register_table(TableExpansion table) {
  registry().tables.push_back(std::move(table));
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
