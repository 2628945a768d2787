// Scanning XML bytes for start tags, their attributes and text, and decoding character references.
#include "materialfile/detail/XmlScan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "foundation/text/Utf8.h"

namespace materialfile::detail {
namespace {

// The longest references without leading zeros, "#x10FFFF;" and "#1114111;", take 9 bytes and fit.
// The limit also keeps a stray '&' from causing a search through the rest of the text.
constexpr size_t kMaxReferenceLength = 10;  // bytes after '&' in which the ';' must come

bool IsXmlBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// The code point of "#65" or "#x41", or nothing when the digits are missing, bad, overflow or leave 1..0x10FFFF.
std::optional<char32_t> ParseCharacterReference(std::string_view reference) {
  // Two bytes at least, so that digits[0] exists below. "#x" passes this test and is stopped once
  // its digits turn out empty.
  if (reference.size() < 2 || reference[0] != '#') return std::nullopt;
  int base = 10;
  std::string_view digits = reference.substr(1);
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The end test rejects trailing bytes, as in "#65a". Surrogates pass, and are dealt with when
  // the code is written as UTF-8.
  if (error != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 0x10FFFF) {
    return std::nullopt;
  }
  return static_cast<char32_t>(value);
}

std::optional<std::string_view> NamedReference(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNamed{
      {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}}};
  for (const auto& [key, value] : kNamed) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Reads the attributes of the tag whose name ends at `at`; fills `tag` and returns true at the closing '>'.
bool ReadAttributes(std::string_view xml, size_t at, XmlStartTag& tag) {
  while (true) {
    while (at < xml.size() && (IsXmlBlank(xml[at]) || xml[at] == '/')) ++at;
    if (at >= xml.size()) return false;
    if (xml[at] == '>') {
      // The slash must stand directly before the '>', so "<a / >" is not marked empty. Reading at
      // - 1 is valid because the '<' always comes before this position.
      tag.empty = xml[at - 1] == '/';
      tag.end = at + 1;
      return true;
    }
    const size_t name_start = at;
    while (at < xml.size() && !IsXmlBlank(xml[at]) && xml[at] != '=' && xml[at] != '>') ++at;
    const std::string_view name = xml.substr(name_start, at - name_start);
    while (at < xml.size() && IsXmlBlank(xml[at])) ++at;
    // An attribute without a value makes the tag malformed, which ends the caller's whole search.
    if (at >= xml.size() || xml[at] != '=') return false;
    ++at;
    while (at < xml.size() && IsXmlBlank(xml[at])) ++at;
    if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) return false;
    // The value runs to the next quote of the same kind, so title="a > b" or an apostrophe between
    // double quotes doesn't end it early.
    const size_t close = xml.find(xml[at], at + 1);
    if (close == std::string_view::npos) return false;
    if (tag.Find(name) == nullptr) {
      tag.attributes.emplace_back(std::string(name), DecodeXmlReferences(xml.substr(at + 1, close - at - 1)));
    }
    at = close + 1;
  }
}

}  // namespace

const std::string* XmlStartTag::Find(std::string_view name) const {
  const auto found = std::ranges::find(attributes, name, &std::pair<std::string, std::string>::first);
  return found == attributes.end() ? nullptr : &found->second;
}

// The view points into the tag's own attributes, so it must not be used after the tag is gone.
std::string_view XmlStartTag::Get(std::string_view name) const {
  const std::string* value = Find(name);
  return value != nullptr ? std::string_view(*value) : std::string_view();
}

double XmlStartTag::Number(std::string_view name, double fallback) const {
  const std::string_view text = Get(name);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no leading blank or '+', so " 5" and "+5" give the fallback, as "12px" does
  // through the end test. It does accept "inf" and "nan", hence the finite test.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return fallback;
  }
  return value;
}

std::optional<XmlStartTag> FindXmlElement(std::string_view xml, std::string_view name) {
  size_t at = 0;
  while (true) {
    const size_t open = xml.find('<', at);
    if (open == std::string_view::npos) return std::nullopt;
    at = open + 1;
    // Declarations, closing tags and processing instructions have no attributes to read; the
    // search goes on just after their '<'.
    if (at < xml.size() && (xml[at] == '!' || xml[at] == '/' || xml[at] == '?')) continue;
    const size_t name_end = std::min(xml.find_first_of(" \t\n\r/>", at), xml.size());
    std::string_view tag_name = xml.substr(at, name_end - at);
    if (const size_t colon = tag_name.rfind(':'); colon != std::string_view::npos) {
      tag_name.remove_prefix(colon + 1);
    }
    XmlStartTag tag;
    // Attributes are read even for tags of other names, because a '<' or '>' inside a quoted value
    // would otherwise be taken for markup.
    if (!ReadAttributes(xml, name_end, tag)) return std::nullopt;
    if (tag_name == name) return tag;
    at = tag.end;
  }
}

std::string XmlElementText(std::string_view xml, std::string_view name) {
  const std::optional<XmlStartTag> tag = FindXmlElement(xml, name);
  if (!tag || tag->empty) return {};
  const std::string_view rest = xml.substr(tag->end);
  // The cut comes before the decoding, so "a &lt; b" gives "a < b" and the decoded '<' doesn't end
  // the text.
  const std::string decoded = DecodeXmlReferences(rest.substr(0, rest.find('<')));
  const size_t first = decoded.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return {};
  return decoded.substr(first, decoded.find_last_not_of(" \t\n\r") - first + 1);
}

std::string DecodeXmlReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '&') {
      out += text[at];
      continue;
    }
    const size_t semicolon = text.substr(at + 1, kMaxReferenceLength).find(';');
    if (semicolon != std::string_view::npos) {
      const std::string_view reference = text.substr(at + 1, semicolon);
      if (const auto named = NamedReference(reference)) {
        out += *named;
        // `semicolon` counts from the byte after '&'. For "&amp;" it is 3, so `at` moves 4 bytes
        // to the ';' and the loop steps past it. Decoded output is not scanned again: "&amp;lt;"
        // gives "&lt;".
        at += semicolon + 1;
        continue;
      }
      if (const auto code = ParseCharacterReference(reference)) {
        AppendUtf8(out, *code);
        at += semicolon + 1;
        continue;
      }
    }
    // Only the '&' is copied here; the bytes after it are scanned as usual, so "&&amp;" gives
    // "&&".
    out += '&';
  }
  return out;
}

}  // namespace materialfile::detail
