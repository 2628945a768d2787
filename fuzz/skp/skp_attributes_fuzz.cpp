// Attribute dictionaries arrive inside users' model data: the decoder answers any bytes, failing only on nesting past
// its limit, and every value it keeps is of a known kind; the text forms take whatever it decoded.
#include <cstdint>
#include <cstring>
#include <span>

#include "openskp/ParseError.h"
#include "records/detail/AttributeText.h"

namespace {

void CheckKinds(const openskp::ParsedAttribute& value) {
  if (value.kind > openskp::ParsedAttribute::kNumber7) __builtin_trap();
  if (value.kind != openskp::ParsedAttribute::kList && !value.items.empty()) __builtin_trap();
  for (const auto& item : value.items) CheckKinds(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    openskp::AttributeDictionaries out;
    openskp::extract_attribute_dictionaries(bytes, out);
    for (const auto& [name, dictionary] : out) {
      for (const auto& [key, value] : dictionary) CheckKinds(value);
    }
    if (openskp::attribute_dictionaries_to_text(out).size() != out.size()) __builtin_trap();
    const openskp::ParsedAttribute value = openskp::read_attribute_value(bytes, 0, size, 0);
    CheckKinds(value);
    (void)openskp::attribute_value_to_text(value);
    if (size >= sizeof(double)) {
      double number;
      std::memcpy(&number, data, sizeof number);
      if (openskp::number_to_text(number).size() > 31) __builtin_trap();
    }
  } catch (const openskp::SkpParseError&) {
  }
  return 0;
}
