// The material properties the conversion reads, found as the import worker writes them into its reply.
#include <assimp/material.h>

#include <algorithm>

#include "detail/AssimpMaterials.h"

namespace interchange::detail {

std::string_view AiText(const aiString& text) {
  return {text.data, std::min<size_t>(text.length, MAXLEN - 1)};
}

const aiMaterialProperty* FindMaterialProperty(const aiMaterial& material, std::string_view key) {
  if (material.mProperties == nullptr) return nullptr;
  for (unsigned i = 0; i < material.mNumProperties; ++i) {
    const aiMaterialProperty* property = material.mProperties[i];
    if (property != nullptr && property->mSemantic == 0 && property->mIndex == 0 && AiText(property->mKey) == key &&
        property->mData != nullptr) {
      return property;
    }
  }
  return nullptr;
}

}  // namespace interchange::detail
