// The two text helpers of the small XML documents that are read with patterns rather than parsed: entity references
// decoded, and one attribute's value found in an element's attribute text.
#pragma once

#include <string>
#include <string_view>

namespace openskp {

// The five named entities (case-sensitive) and decimal or hexadecimal character references, replaced in one pass.
// A reference to a number beyond U+10FFFF or to a surrogate stays as it is, so the result holds no invalid UTF-8 that
// the input didn't.
std::string decode_xml_entities(std::string_view text);

// The decoded value of the first attribute of that name (any letter case) standing at the start of the text or after
// white space, its value quoted with ' or "; empty when there is none. `name` is letters and underscores.
std::string xml_attribute_value(std::string_view attributes, std::string_view name);

}  // namespace openskp
