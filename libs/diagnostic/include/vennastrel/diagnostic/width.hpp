// How many terminal columns text takes, for laying it out in lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace vennastrel::diagnostic {

// Columns a character takes: 2 for the wide and fullwidth characters of East
// Asian scripts, 0 for those that attach to what precedes them or show as
// nothing, 1 for every other. Controls count 1, as their escape would take at
// least that; without ICU every character beyond ASCII counts 1.
std::size_t column_width(char32_t scalar);

// The columns of a single-line text; an ill-formed piece counts 1, as the
// replacement character that stands for it.
std::size_t column_width(std::string_view text);

}  // namespace vennastrel::diagnostic
