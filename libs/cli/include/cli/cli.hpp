// A declarative command-line parser: declare a Command of Args, parse an
// argument list into Matches, render help, usage, version and error texts.
#pragma once

#include "cli/arg.hpp"
#include "cli/command.hpp"
#include "cli/error.hpp"
#include "cli/help.hpp"
#include "cli/matches.hpp"
#include "cli/similar.hpp"
#include "cli/styled_text.hpp"
