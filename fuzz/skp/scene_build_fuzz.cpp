// SKP files from users through both scene builders: whatever the parse makes of the bytes must build or fail with a
// parse error or an out-of-range vertex, and every scene built must hold together (array sizes, indices, material
// and image positions), without crashing, hanging or growing past the limits.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "container/detail/ParseSkp.h"
#include "scene/detail/SceneBuilds.h"

namespace {

// Tighter than the defaults, so that one run stays within the fuzzer's time and memory.
constexpr openskp::SceneLimits kLimits{.max_nodes = 200'000, .max_mesh_bytes = 256ULL << 20, .max_depth = 256};

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckMesh(const std::vector<float>& positions, const std::vector<float>& normals,
               const std::vector<float>& texcoords, const std::vector<uint32_t>& indices, uint64_t material,
               size_t materials) {
  const size_t vertices = positions.size() / 3;
  Check(positions.size() == 3 * vertices && normals.size() == 3 * vertices && texcoords.size() == 2 * vertices);
  Check(indices.size() % 3 == 0);
  for (const uint32_t index : indices) Check(index < vertices);
  Check(material < materials);
}

void CheckMaterials(const std::vector<openskp::SceneMaterial>& materials, size_t images) {
  for (const openskp::SceneMaterial& material : materials) Check(!material.image || *material.image < images);
}

template <typename Build>
void Run(const openskp::RawParsed& parsed, Build build) {
  try {
    build(openskp::RawParsed(parsed));
  } catch (const openskp::SkpParseError&) {
  } catch (const std::out_of_range&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  openskp::RawParsed parsed;
  try {
    openskp::parse_skp(parsed, openskp::ByteSpan(data, size), {});
  } catch (const std::exception&) {
    return 0;
  }
  Run(parsed, [](openskp::RawParsed&& p) {
    const openskp::Scene scene = openskp::build_scene_limited(std::move(p), {}, kLimits);
    for (const openskp::SceneMesh& mesh : scene.meshes) {
      CheckMesh(mesh.positions, mesh.normals, mesh.texcoords, mesh.indices, mesh.material, scene.materials.size());
      Check(scene.mesh_origins.contains(mesh.name));
    }
    CheckMaterials(scene.materials, scene.images.size());
  });
  Run(parsed, [](openskp::RawParsed&& p) {
    const openskp::InstancedScene scene = openskp::build_instanced_scene_limited(std::move(p), {}, kLimits);
    for (const openskp::InstancedMesh& mesh : scene.meshes) {
      for (const openskp::MeshPrimitive& primitive : mesh.primitives) {
        CheckMesh(primitive.positions, primitive.normals, primitive.texcoords, primitive.indices, primitive.material,
                  scene.materials.size());
      }
    }
    CheckMaterials(scene.materials, scene.images.size());
  });
  return 0;
}
