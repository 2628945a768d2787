// Plain-text forms of typed attribute values.
#include "records/detail/AttributeText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace openskp {
namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kQuietBit = uint64_t{1} << 51;
constexpr uint64_t kPayloadBits = kQuietBit - 1;

std::string NotANumberText(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits & kSignBit) != 0;
  std::string text = negative ? "-nan" : "nan";
  if ((bits & kQuietBit) == 0) {
    text += "(snan)";
  } else if (negative && (bits & kPayloadBits) == 0) {
    text += "(ind)";
  }
  return text;
}

void AppendValueText(const ParsedAttribute& value, std::string& out) {
  switch (value.kind) {
    case ParsedAttribute::kText:
      out += value.text;
      return;
    case ParsedAttribute::kInteger:
    case ParsedAttribute::kBoolean:
      out += std::to_string(value.int_value);
      return;
    case ParsedAttribute::kNumber:
    case ParsedAttribute::kNumber7:
      out += number_to_text(value.number);
      return;
    case ParsedAttribute::kPoint:
      out +=
          number_to_text(value.point[0]) + ',' + number_to_text(value.point[1]) + ',' + number_to_text(value.point[2]);
      return;
    case ParsedAttribute::kList: {
      // Each item is written into its own text first: the comma depends on what the list has produced so far.
      std::string list;
      for (const ParsedAttribute& item : value.items) {
        if (!list.empty()) list += ',';
        AppendValueText(item, list);
      }
      out += list;
      return;
    }
    default:
      return;
  }
}

}  // namespace

std::string number_to_text(double value) {
  if (std::isnan(value)) return NotANumberText(value);
  char buffer[32];
  // Without a format, to_chars gives the shortest round-trip text in whichever notation is shorter, fixed on a tie,
  // with a signed exponent of at least two digits; infinities read "inf".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, result.ptr};
}

std::string attribute_value_to_text(const ParsedAttribute& value) {
  std::string text;
  AppendValueText(value, text);
  return text;
}

TextDictionary attributes_to_text(const std::map<std::string, ParsedAttribute>& dictionary) {
  TextDictionary text;
  for (const auto& [key, value] : dictionary) text.emplace_hint(text.end(), key, attribute_value_to_text(value));
  return text;
}

TextDictionaries attribute_dictionaries_to_text(const AttributeDictionaries& dictionaries) {
  TextDictionaries text;
  for (const auto& [name, dictionary] : dictionaries)
    text.emplace_hint(text.end(), name, attributes_to_text(dictionary));
  return text;
}

}  // namespace openskp
