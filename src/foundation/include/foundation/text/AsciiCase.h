// Case folding of ASCII letters only: file extensions, header names, identifiers and search text compare the same in
// every locale, and bytes of UTF-8 sequences are never touched.
#pragma once

#include <string>
#include <string_view>

// `c` with A to Z lowered; every other byte as it is.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with A to Z lowered; every other byte as it is.
std::string AsciiLower(std::string_view text);
