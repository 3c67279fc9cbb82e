#include "vennastrel/harness/registry.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace harness {
namespace {

// Filled during static initialisation, from any number of files, in an
// order nobody chooses; so it is made on first use, and only read once
// main has begun.
struct Registry {
  std::vector<CaseDescriptor> cases;
  std::vector<detail::TableExpansion> tables;
  std::deque<std::string> row_names;  // stable storage for the rows' names
  std::vector<CaseDescriptor> sorted;
  std::once_flag expanded;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

class Expander final : public detail::RowSink {
 public:
  Expander(Registry& registry, const detail::TableExpansion& table)
      : registry_(registry), table_(table) {}
  void add_row(std::string label, const void* row, std::uint32_t) override {
    auto& name = registry_.row_names.emplace_back(std::string(table_.name) + "/" + label);
    CaseDescriptor descriptor{
        .name = name, .site = table_.site, .function_with_data = table_.run_row, .data = row};
    for (const auto& mark : table_.marks) detail::apply(descriptor, {mark});
    registry_.sorted.push_back(descriptor);
  }

 private:
  Registry& registry_;
  const detail::TableExpansion& table_;
};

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
    r.sorted = r.cases;
    for (const auto& table : r.tables) {
      Expander expander(r, table);
      table.expand(table.rows, expander);
    }
    // Stable, so that two cases of one name keep the order of registration
    // and the run can name both.
    std::stable_sort(
        r.sorted.begin(), r.sorted.end(),
        [](const CaseDescriptor& a, const CaseDescriptor& b) { return a.name < b.name; });
  });
  return r.sorted;
}

}  // namespace harness
