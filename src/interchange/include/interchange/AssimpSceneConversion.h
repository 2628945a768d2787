// The conversion of a scene Assimp read into a new model: materials, nodes as nested groups, mesh lists that several
// nodes share as instanced definitions, and the faces rebuilt with shared edges, all in one operation.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "foundation/cgmath/Affine3.h"
#include "interchange/ImportedModel.h"
#include "interchange/MeshImport.h"

struct aiScene;

namespace interchange {

// Bounds on what one scene may hold, beyond which the conversion refuses it.
inline constexpr uint64_t kMaxImportNodes = 1u << 20;
inline constexpr uint64_t kMaxImportCorners = 1u << 30;
// Corners of one face: the drawing of a face splits it into triangles at a cost that grows faster than its corner
// count, so larger faces, which no modeller writes, are refused rather than left to take minutes.
inline constexpr uint64_t kMaxImportFaceCorners = 100'000;

// `conversion` maps file coordinates to model metres with Z up (invertible). `use_file_normals` takes the meshes'
// vertex normals as the file's shading. Kind 1 with a reason ("the file holds no faces", "a face has 200000 corners,
// more than the 100000 a face may have") or the kernel's code + 2; the message carries no file name.
[[nodiscard]] std::expected<ImportedModel, ImportError> ConvertAssimpScene(const aiScene& scene,
                                                                           const cgmath::Affine3<double>& conversion,
                                                                           const MeshImportOptions& options,
                                                                           bool use_file_normals,
                                                                           std::string_view component_name);

}  // namespace interchange
