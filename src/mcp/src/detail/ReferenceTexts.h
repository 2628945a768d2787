// The generated tables of the reference texts, one document each.
#pragma once

#include <array>

#include "mcp/ReferenceDocuments.h"

namespace mcp::detail {

extern const std::array<ReferenceDocument, 1> kDeclarationTexts;
extern const std::array<ReferenceDocument, 1> kRulesTexts;

}  // namespace mcp::detail
