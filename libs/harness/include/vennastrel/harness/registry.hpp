// Cases registered where they are written: no list to keep by hand.
//
//   VENNASTREL_TEST(parse, reads_a_number) { VENNASTREL_CHECK(parse("42") == 42); }
//
// registers the case "parse::reads_a_number"; each name is an identifier or
// a string literal. VENNASTREL_TEST_CASE("text") names a case by a text
// alone, in the suite of the VENNASTREL_TEST_SUITE around it, if any.
// VENNASTREL_TEST_F names a fixture, a default-constructible struct whose
// constructor runs before the case and whose destructor after it, even when
// the case fails; the case's body is a member of a struct derived from it,
// so it sees the fixture's members by name. VENNASTREL_TABLE runs one body
// over the rows of a table, each row a case of its own named
// "suite::name/LABEL", where LABEL is the row's `label` member if it has one
// (any text but an empty one, which the run refuses), else its position from 0.
//
// Each takes marks after its names, which apply to the case (or to every row):
//
//   VENNASTREL_TEST(net, resolves_a_host, harness::ignored("needs a network")) { ... }
//
// The macros are in harness.hpp, which a case file includes on its own;
// this header adds the registry as the entry reads it.
#pragma once

#include <span>

#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/harness.hpp"

namespace vennastrel::harness {

// Every registered case, sorted by name; table rows are expanded here, the
// first time it is called (after static initialisation, so that a table
// defined later in its file has its rows).
std::span<const CaseDescriptor> registered_cases();

}  // namespace vennastrel::harness
