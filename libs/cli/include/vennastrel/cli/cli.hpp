// A declarative command-line parser: declare a Command of Args, parse an
// argument list into Matches, render help, usage, version and error texts.
// Completion scripts and manual pages: vennastrel/cli/generate.hpp.
#pragma once

#include "vennastrel/cli/arg.hpp"
#include "vennastrel/cli/arg_group.hpp"
#include "vennastrel/cli/color.hpp"
#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/entry.hpp"
#include "vennastrel/cli/environment.hpp"
#include "vennastrel/cli/error.hpp"
#include "vennastrel/cli/error_text.hpp"
#include "vennastrel/cli/help.hpp"
#include "vennastrel/cli/matches.hpp"
#include "vennastrel/cli/response_file.hpp"
#include "vennastrel/cli/styled_text.hpp"
