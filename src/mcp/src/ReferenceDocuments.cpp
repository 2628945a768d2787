// Listing the compiled-in reference texts of the scripting API.
#include "mcp/ReferenceDocuments.h"

#include <array>

#include "detail/ReferenceTexts.h"

namespace mcp {

std::span<const ReferenceDocument> ReferenceDocuments() {
  static const std::array<ReferenceDocument, 2> documents = {detail::kDeclarationTexts[0], detail::kRulesTexts[0]};
  return documents;
}

}  // namespace mcp
