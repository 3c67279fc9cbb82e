// Shell completion scripts generated from a declaration.
#pragma once

#include <string>
#include <string_view>

#include "cli/command.hpp"

namespace cli {

enum class Shell { Bash, Zsh, Fish };

// A script that completes `program`'s option names, the possible values of an
// option after it, file names for positionals and other option values, only
// file names after a lone "--", and no option that may not be repeated twice.
// For zsh the script is a completion function file (#compdef) that can also
// be sourced; for bash and fish it registers itself when sourced.
std::string completion_script(Command& command, Shell shell, std::string_view program);

}  // namespace cli
