// Whether a text written to a stream gets its styles: the diagnostic
// library's choice, which the harness makes too, under the parser's names.
#pragma once

#include "vennastrel/diagnostic/terminal.hpp"

namespace vennastrel::cli {

using diagnostic::ColorChoice;
using diagnostic::ColorEnvironment;
using diagnostic::use_color;

}  // namespace vennastrel::cli
