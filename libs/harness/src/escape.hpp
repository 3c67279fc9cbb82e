// Texts made safe for the machine-readable reports.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// A JSON string literal, quotes included; also a YAML double-quoted scalar.
// Bytes outside valid UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

// Text for XML 1.0 content or a double-quoted attribute: markup characters as
// entities, line breaks and tabs as character references (attribute values
// keep them that way), and characters XML 1.0 forbids dropped.
std::string xml_text(std::string_view text);

}  // namespace harness
