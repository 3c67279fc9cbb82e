// What the run asks of the registry of cases that register themselves.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

// The hidden option that names a registered case to a child of --isolate by
// where it was registered, so that the child builds that case alone.
inline constexpr std::string_view kRegistryEntryOption = "--registry-entry";

// What is wrong with the registered cases, when `cases` is the registry and
// a registration was refused (a table row with an empty label); empty otherwise.
std::string_view registration_problem(std::span<const CaseDescriptor> cases);

// The registry entry of cases[index], when `cases` is the registry.
std::optional<std::string> registry_entry(std::span<const CaseDescriptor> cases, std::size_t index);

// In a child started with kRegistryEntryOption: the one case the registry
// built; null otherwise.
const CaseDescriptor* isolated_registered_case();

namespace detail {

// Gives the descriptor what the marks say.
void apply(CaseDescriptor& descriptor, std::span<const CaseMark> marks);

}  // namespace detail

}  // namespace vennastrel::harness
