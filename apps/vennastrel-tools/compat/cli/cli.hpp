// The parser's umbrella header under the name it had before the headers moved
// under vennastrel/. Only the build tree's front end offers it, for the parser
// benchmark kit beside this project; it is never installed, so no installed
// tree has a generic cli/ folder.
#pragma once
#include "vennastrel/cli/cli.hpp"
