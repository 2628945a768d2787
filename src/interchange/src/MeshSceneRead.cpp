// Assimp's read of a mesh file with the import's settings: points and lines dropped, vertices joined except in STL.
#include "detail/MeshSceneRead.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>

namespace interchange::detail {

const aiScene* ReadMeshScene(Assimp::Importer& importer, const std::string& path, std::string_view format_id) {
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  importer.SetPropertyInteger(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, 0);
  importer.SetPropertyInteger(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, 1);
  const unsigned steps =
      format_id == "stl" ? aiProcess_SortByPType : aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
  const aiScene* scene = importer.ReadFile(path, steps);
  return scene != nullptr && scene->mRootNode != nullptr ? scene : nullptr;
}

}  // namespace interchange::detail
