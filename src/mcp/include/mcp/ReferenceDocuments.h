// The reference texts the program carries about its scripting API, for readers such as an API reference tool.
#pragma once

#include <span>
#include <string_view>

namespace mcp {

struct ReferenceDocument {
  std::string_view name;
  // UTF-8, every line ending in a carriage return and a line feed.
  std::string_view text;
};

// "quarvel.d", the TypeScript declarations of the whole scripting and plugin API, then "scripting-rules", four
// rules for writing scripts.
std::span<const ReferenceDocument> ReferenceDocuments();

}  // namespace mcp
