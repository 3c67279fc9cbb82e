// Cases whose names need quoting on their way into CTest, for the test of
// harness_discover_tests: each passes, so that a test that runs more or
// fewer cases than its own shows in the counts.
#include <iterator>
#include <string_view>

#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/runner.hpp"

namespace harness = vennastrel::harness;

namespace {

void passes() {}

constexpr harness::CaseDescriptor named(std::string_view name, bool ignored = false) {
  return {.name = name, .ignored = ignored, .function = &passes};
}

constexpr harness::CaseDescriptor kCases[] = {
    named("-starts with a dash"),
    named("discovery::a \"quoted\" name"),
    named("discovery::back\\slash, $dollar and ${HOME}"),
    named("discovery::brackets ]] ]=] [[ (parentheses) # hash"),
    named("discovery::ignored", true),
    // Unescaped, the first would be a glob that matches the second as well.
    named("discovery::mark? and star*"),
    named("discovery::mark? and star*, and more"),
    named("discovery::semi;colon;list"),
    named("discovery::utf-8 \xC3\xA9"),
};
static_assert(harness::is_sorted_by_name(kCases));

}  // namespace

int main(int argc, char** argv) {
  harness::test_main(argc, argv, kCases, std::size(kCases));
  return 0;
}
