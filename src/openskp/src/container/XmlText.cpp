// The two text helpers of the small XML documents read with patterns. RE2 runs the patterns in linear time, so no
// document can make a match recurse or backtrack without bound.
#include "container/detail/XmlText.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "container/detail/XmlPatterns.h"
#include "foundation/text/Utf8.h"

namespace openskp {
namespace {

const RE2& EntityPattern() {
  static const RE2 pattern("&(lt|gt|amp|apos|quot|#[0-9]+|#[xX][0-9a-fA-F]+);", xml_byte_options(true));
  return pattern;
}

// The digits as an unsigned 32-bit number; none when it doesn't fit.
std::optional<uint32_t> ReadNumber(std::string_view digits, uint32_t base) {
  uint64_t value = 0;
  for (const char c : digits) {
    const uint32_t digit = c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
    value = value * base + digit;
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// False for a value UTF-8 cannot carry (a surrogate, or beyond U+10FFFF): the reference is then left as written.
bool AppendEncodable(std::string& out, uint32_t v) {
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  AppendUtf8(out, v);
  return true;
}

// Appends what the reference stands for; false when it stands for nothing that can be written.
bool AppendReference(std::string& out, std::string_view name) {
  if (name == "lt") return out.push_back('<'), true;
  if (name == "gt") return out.push_back('>'), true;
  if (name == "amp") return out.push_back('&'), true;
  if (name == "apos") return out.push_back('\''), true;
  if (name == "quot") return out.push_back('"'), true;
  const bool hexadecimal = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
  const auto number = ReadNumber(name.substr(hexadecimal ? 2 : 1), hexadecimal ? 16 : 10);
  return number && AppendEncodable(out, *number);
}

// The lookup pattern of an attribute name, compiled once: callers ask for a handful of fixed names, many times each.
// A compiled pattern is only read afterwards, which RE2 allows from several threads at once.
const RE2& AttributePattern(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const RE2>, std::less<>> patterns;
  const std::scoped_lock lock(mutex);
  auto found = patterns.find(name);
  if (found == patterns.end()) {
    auto pattern = std::make_unique<const RE2>(
        "(?:^|\\s)" + RE2::QuoteMeta(re2::StringPiece(name.data(), name.size())) + "\\s*=\\s*[\"']([^\"']*)[\"']",
        xml_byte_options(false));
    found = patterns.emplace(std::string(name), std::move(pattern)).first;
  }
  return *found->second;
}

}  // namespace

std::string decode_xml_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  re2::StringPiece match[2];
  size_t at = 0;
  while (at < text.size() && EntityPattern().Match(re2::StringPiece(text.data(), text.size()), at, text.size(),
                                                   RE2::UNANCHORED, match, 2)) {
    const size_t begin = static_cast<size_t>(match[0].data() - text.data());
    out.append(text.substr(at, begin - at));
    const std::string_view reference(match[0].data(), match[0].size());
    if (!AppendReference(out, std::string_view(match[1].data(), match[1].size()))) out.append(reference);
    at = begin + reference.size();
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

std::string xml_attribute_value(std::string_view attributes, std::string_view name) {
  const RE2& pattern = AttributePattern(name);
  re2::StringPiece value;
  if (!pattern.ok() || !RE2::PartialMatch(re2::StringPiece(attributes.data(), attributes.size()), pattern, &value)) {
    return {};
  }
  return decode_xml_entities(std::string_view(value.data(), value.size()));
}

}  // namespace openskp
