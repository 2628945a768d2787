// Listing the compiled-in reference texts of the scripting API.
#include "scripting/ReferenceDocuments.h"

#include <array>

#include "detail/ReferenceTexts.h"

namespace scripting {

std::span<const ReferenceDocument> ReferenceDocuments() {
  static const std::array<ReferenceDocument, 2> documents = {detail::kDeclarationTexts[0], detail::kRulesTexts[0]};
  return documents;
}

}  // namespace scripting
