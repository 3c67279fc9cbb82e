// The front end under the name it had before it was installed. The parser
// benchmark kit beside this project builds its contender from a checkout and
// includes the front end by this name; it is not installed, and code of this
// project includes "vennastrel/tools/dat2krv_front.hpp".
#pragma once
#include "vennastrel/tools/dat2krv_front.hpp"
