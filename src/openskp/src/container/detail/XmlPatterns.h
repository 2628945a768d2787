// How the small XML documents' patterns are compiled.
#pragma once

#include <re2/re2.h>

namespace openskp {

// Bytes, not UTF-8: every byte of a document is one character, whatever its encoding.
inline RE2::Options xml_byte_options(bool case_sensitive) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_case_sensitive(case_sensitive);
  return options;
}

}  // namespace openskp
