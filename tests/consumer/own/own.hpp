// The consumer's own libraries, named as a team may name its own: a `cli`, a
// `harness` and a `diagnostic`, in namespaces of those names, with a testing
// framework of its own whose macros take the short spellings the harness has
// too. A unit that includes them and the package's headers must compile.
#pragma once

namespace cli {
const char* banner();
}
namespace harness {
int cases();
}
namespace diagnostic {
const char* form();
}

// Only where the harness's short spellings are turned off: with them on,
// these would take names the harness defines.
#ifdef VENNASTREL_NO_SHORT_MACROS
#define HARNESS_CASE(name) int own_case_##name()
#define HARNESS_ENTRY(module, name) module::own_case_##name
#define HARNESS_CHECK(condition) ((condition) ? 0 : 1)
#endif
