// Plain-text forms of typed attribute values, for consumers that keep dictionaries as text.
#pragma once

#include <map>
#include <string>

#include "records/detail/Attributes.h"

namespace openskp {

// Key -> text, and dictionary name -> key -> text.
using TextDictionary = std::map<std::string, std::string>;
using TextDictionaries = std::map<std::string, TextDictionary>;

// The shortest decimal text that reads back as the same double, fixed or scientific notation, whichever is shorter
// (fixed on a tie); not-a-numbers keep their sign and tell the payload-free negative quiet one and signalling ones
// apart.
std::string number_to_text(double value);

// Empty for an unknown kind; integers in decimal; a point as "x,y,z"; a list as its items' texts joined by "," with
// no brackets, the comma written only after a non-empty text so far.
std::string attribute_value_to_text(const ParsedAttribute& value);

TextDictionary attributes_to_text(const std::map<std::string, ParsedAttribute>& dictionary);
TextDictionaries attribute_dictionaries_to_text(const AttributeDictionaries& dictionaries);

}  // namespace openskp
