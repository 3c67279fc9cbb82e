// What the parser writes from a declaration besides its texts: shell
// completion scripts and a manual page. A library of its own
// (vennastrel::cli_generate), for the programs that write them.
#pragma once

#include "vennastrel/cli/completion.hpp"
#include "vennastrel/cli/man_page.hpp"
