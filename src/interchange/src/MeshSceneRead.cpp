// Assimp's read of a mesh file with the import's settings: points and lines dropped, vertices joined except in STL.
#include "detail/MeshSceneRead.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "detail/MeshFileChecks.h"

namespace interchange::detail {

std::expected<const aiScene*, std::string> ReadMeshScene(Assimp::Importer& importer, const std::string& path,
                                                         std::string_view format_id) {
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  importer.SetPropertyInteger(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, 0);
  importer.SetPropertyInteger(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, 1);
  const unsigned steps =
      format_id == "stl" ? aiProcess_SortByPType : aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
  // Read first and processed after the check: the readers keep what corners a face names.
  const aiScene* scene = importer.ReadFile(path, 0);
  // The importer keeps what its reader threw; running out of memory is the worker's to report, not the file's.
  if (scene == nullptr && importer.GetException()) {
    try {
      std::rethrow_exception(importer.GetException());
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
    }
  }
  if (scene != nullptr) {
    if (std::optional<std::string> fault = MissingVertexFault(*scene)) return std::unexpected(std::move(*fault));
    if (std::optional<std::string> fault = PointNotFiniteFault(*scene)) return std::unexpected(std::move(*fault));
    scene = importer.ApplyPostProcessing(steps);
  }
  if (scene == nullptr || scene->mRootNode == nullptr) return std::unexpected(std::string(importer.GetErrorString()));
  return scene;
}

}  // namespace interchange::detail
