// The native that adds a bounded polygon mesh to a context in one kernel call.
#include "engine/MeshNatives.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/KernelResult.h"
#include "model/MeshPolygon.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Bounds of one call; scripts add bigger meshes in parts.
constexpr size_t kMaxPoints = 1048576;
constexpr size_t kMaxPolygons = 1048576;
// Four times kMaxPolygons, so a call with the full number of polygons can still average four
// corners each.
constexpr size_t kMaxCorners = 4194304;

constexpr const char* kNotMeshNumbers = "Expected a typed array of the mesh's numbers";
// Shared by two checks: lengths that disagree, and corner counts that ask for more corners than
// were passed.
constexpr const char* kArraysDiffer = "The mesh's arrays don't match";

[[noreturn]] void Fail(int kind, std::string message) {
  throw ScriptException(kind, std::move(message));
}

// Takes the optional as an rvalue and moves the vector out, so arrays of millions of numbers
// aren't copied again. An absent optional is a TypeError; an empty array passes.
template <typename Item>
std::vector<Item> Require(std::optional<std::vector<Item>>&& items) {
  if (!items) Fail(ScriptException::kTypeError, kNotMeshNumbers);
  return std::move(*items);
}

}  // namespace

std::vector<uint32_t> ReadMeshUint32Array(const Call& call, size_t index) {
  return Require(call.GetUint32Array(index));
}

// Arguments 1 to 4 are flat arrays: coordinates, corner counts, corner indices and material slots;
// 5 lists the materials and 6 is the smoothing angle. A quad with the first material and a
// triangle with none have counts [4, 3], seven corners and slots [0, -1]. The arrays are read and
// checked before the context is asked to add anything, so a refused mesh adds no faces.
Value AddMesh(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::vector<double> coordinates = Require(call.GetFloat64Array(1));
    const std::vector<uint32_t> corner_counts = ReadMeshUint32Array(call, 2);
    const std::vector<uint32_t> corners = ReadMeshUint32Array(call, 3);
    const std::vector<int32_t> slots = Require(call.GetInt32Array(4));
    std::vector<model::Material> materials;
    for (const model::Entity& entity : call.GetEntityList(5)) {
      // The typed handle below is built from just the entity's state and id, so its type has to be
      // checked here first.
      if (entity.GetType() != model::EntityType::kMaterial)
        Fail(ScriptException::kTypeError, "Mesh materials must be Materials");
      materials.emplace_back(entity.GetState(), entity.GetId());
    }
    if (coordinates.size() % 3 != 0 || corner_counts.size() != slots.size()) {
      Fail(ScriptException::kRangeError, kArraysDiffer);
    }
    // Checked before the point and polygon vectors are allocated, so an oversized call fails
    // without building them. The point limit is compared in coordinates, three to a point: 3145728
    // numbers.
    if (coordinates.size() > 3 * kMaxPoints || corner_counts.size() > kMaxPolygons || corners.size() > kMaxCorners) {
      Fail(ScriptException::kRangeError,
           fmt::format("A mesh has at most {} points, {} polygons and {} corners; add it in parts", kMaxPoints,
                       kMaxPolygons, kMaxCorners));
    }
    std::vector<cgmath::Point3<double>> points;
    points.reserve(coordinates.size() / 3);
    for (size_t i = 0; i + 2 < coordinates.size(); i += 3) {
      points.push_back({coordinates[i], coordinates[i + 1], coordinates[i + 2]});
    }
    std::vector<model::MeshPolygon> polygons(corner_counts.size());
    size_t offset = 0;
    for (size_t polygon = 0; polygon < corner_counts.size(); ++polygon) {
      const size_t count = corner_counts[polygon];
      // Comparing with what is left keeps `offset` at or below the corner count, so the
      // subtraction can't wrap. With seven corners and counts [4, 4], the second polygon finds
      // three left and is refused.
      if (count > corners.size() - offset) Fail(ScriptException::kRangeError, kArraysDiffer);
      polygons[polygon].indices.assign(corners.begin() + static_cast<ptrdiff_t>(offset),
                                       corners.begin() + static_cast<ptrdiff_t>(offset + count));
      const int32_t slot = slots[polygon];
      // A negative slot leaves the polygon's material at its default. With two materials, slots 0
      // and 1 are accepted and 2 is a RangeError.
      if (slot >= 0) {
        if (static_cast<size_t>(slot) >= materials.size()) {
          Fail(ScriptException::kRangeError, "A mesh polygon refers to a missing material");
        }
        polygons[polygon].material = materials[static_cast<size_t>(slot)];
      }
      offset += count;
    }
    const model::Entities context = call.GetContext(0);
    const model::MeshSoftening softening{.smooth_angle = call.GetNumber(6)};
    const std::vector<model::Face> faces = Unwrap(context.AddMesh(operation, points, polygons, softening));
    return call.MakeEntityList(std::span<const model::Face>(faces));
  });
}

}  // namespace scripting::detail
