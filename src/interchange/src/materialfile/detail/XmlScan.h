// A forward scanner over XML bytes that finds start tags by local name, reads their attributes and the text that
// follows, and decodes character references. No tree is built and nothing outside one start tag is held.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace materialfile::detail {

struct XmlStartTag {
  std::vector<std::pair<std::string, std::string>> attributes;  // decoded values; the first of a repeated name kept
  size_t end = 0;      // just after the '>' that closes the tag, within the scanned range
  bool empty = false;  // written as <name ... />

  // The attribute's value, or null.
  [[nodiscard]] const std::string* Find(std::string_view name) const;
  // The attribute's value, or empty.
  [[nodiscard]] std::string_view Get(std::string_view name) const;
  // The attribute as a whole decimal number that is finite, or `fallback`.
  [[nodiscard]] double Number(std::string_view name, double fallback) const;
};

// The first start tag in `xml` whose local name (after the last ':') is `name`. A malformed tag met on the way
// ends the search with nothing.
std::optional<XmlStartTag> FindXmlElement(std::string_view xml, std::string_view name);

// The decoded text after the element's start tag up to the next '<', without surrounding blanks; empty when the
// element is missing or empty.
std::string XmlElementText(std::string_view xml, std::string_view name);

// `text` with the five named references and numeric character references replaced; anything else that starts with
// '&' stays as written. References to surrogates become U+FFFD, since they can't be UTF-8.
std::string DecodeXmlReferences(std::string_view text);

}  // namespace materialfile::detail
