// A declarative command-line parser: declare a Command of Args, parse an
// argument list into Matches, render help, usage, version and error texts.
#pragma once

#include "cli/arg.hpp"
#include "cli/color.hpp"
#include "cli/command.hpp"
#include "cli/completion.hpp"
#include "cli/entry.hpp"
#include "cli/error.hpp"
#include "cli/help.hpp"
#include "cli/man_page.hpp"
#include "cli/matches.hpp"
#include "cli/similar.hpp"
#include "cli/styled_text.hpp"
