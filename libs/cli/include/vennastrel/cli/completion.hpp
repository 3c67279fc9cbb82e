// Shell completion scripts generated from a declaration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/value_parsers.hpp"
#include "vennastrel/fallible/result.hpp"

namespace vennastrel::cli {

enum class Shell { Bash, Zsh, Fish };

// The shells completion_script() writes for, by the names a program's
// `--completions` option takes ("bash", "zsh", "fish"), each with a line
// saying what its script is: the possible values and the parser of that
// option, as `.possible_values(cli::completion_shells().possible_values())`
// and `.value_parser(cli::completion_shells().parser())`.
const Enumeration<Shell>& completion_shells();

// Why the three shells could not complete a program of this name, or nothing
// when they can: it must be valid UTF-8, not empty, free of blanks and control
// characters (each shell takes the name as one word of a registration line),
// free of "=" (a shell reads "NAME=..." in command position as an assignment,
// zsh's #compdef line as a service) and must not start with "-" (read as an
// option by the registration commands).
std::optional<std::string> completion_program_problem(std::string_view program);

// The name of the completion function for `program`: "_" and the name with
// ASCII letters and digits kept, "_" doubled and every other byte written as
// "_" and two lowercase hexadecimal digits, so that distinct program names
// never share a function. zsh autoloads the function from a file of this name
// on its fpath; helper functions append "_" and a word that starts with a
// letter other than a-f.
std::string completion_function_name(std::string_view program);

// A script that completes `program`'s option names, the possible values of an
// option after it, what its value hint asks for for the value of an option
// without possible values (files, folders, commands, hosts, users; nothing for
// Other and Url; files for Unknown), the subcommands' names where a value
// would go and then the options of the subcommand named, for a positional its
// possible values or what its hint asks for (the word going to the first
// positional not yet full; past the last, nothing), only what the positionals
// take after a lone "--", nothing after a flag that shows the help or the
// version, and no option that may not be repeated twice, a global given above
// its subcommand included. Every declared text is compared literally and put
// on the line quoted so that the command receives it as declared; names and
// values with control characters are not offered. For zsh the script is a
// completion function file (#compdef) that can also be sourced; for bash and
// fish it registers itself when sourced. fish asks one function for every
// candidate, which reads the line once for each line completed.
// Fails with completion_program_problem()'s reason.
fallible::Result<std::string, std::string> completion_script(const Command& command, Shell shell,
                                                             std::string_view program);

}  // namespace vennastrel::cli
