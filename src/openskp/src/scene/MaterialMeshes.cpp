// Per-appearance meshes of one drawing context: faces triangulated, textured from their plane, split by side.
#include "openskp/MaterialMeshes.h"

#include <cmath>
#include <tuple>

#include "openskp/TriangulateFace.h"
#include "records/detail/RawParsed.h"
#include "scene/detail/VertexLookup.h"

namespace openskp {
namespace {

// A NaN sorts after all numbers and two NaNs rank equal, so (1, NaN) is true while (NaN, 1) and
// (NaN, NaN) are false. With a plain <, a NaN would be equivalent to each number at once and break
// the strict ordering a sorted map needs.
bool NumberLess(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
  return a < b;
}

// The face's edge uses as vertex cycles: each use gives the start of its edge (the end when reversed), repeats in
// a row collapse, a closing repeat of the first id is dropped, empty cycles go.
std::vector<std::vector<int64_t>> VertexCycles(const GeometryBuilder& geometry, const RawFace& face) {
  std::vector<std::vector<int64_t>> cycles;
  for (const std::vector<RawEdgeUse>& loop : face.loops) {
    std::vector<int64_t> cycle;
    for (const RawEdgeUse& use : loop) {
      const auto edge = geometry.edges.find(use.edge_id);
      // A use whose edge is unknown, or whose needed end is absent, is skipped, and the cycle
      // closes over the gap.
      if (edge == geometry.edges.end()) continue;
      const bool along = use.direction == 1;
      if (!(along ? edge->second.has_start : edge->second.has_end)) continue;
      const int64_t id = along ? edge->second.start_vertex_id : edge->second.end_vertex_id;
      if (cycle.empty() || cycle.back() != id) cycle.push_back(id);
    }
    // The size test keeps a cycle of one vertex, which is its own front and back and would
    // otherwise be emptied.
    if (cycle.size() > 1 && cycle.front() == cycle.back()) cycle.pop_back();
    if (!cycle.empty()) cycles.push_back(std::move(cycle));
  }
  return cycles;
}

struct TextureFrame {
  Vec3 u{};
  Vec3 v{};
};

// Axes in the plane of a unit normal: u is horizontal and v is n × u, so (1, 0, 0) gives u = (0,
// 1, 0) and v = (0, 0, 1). Near the vertical the horizontal part of n is too short to divide by,
// so fixed axes are used; u flips with the sign of n[2], which keeps u × v along the normal.
TextureFrame FrameOf(const Vec3& n) {
  const double across = std::sqrt(n[0] * n[0] + n[1] * n[1]);
  if (across < 0.001) return {{n[2] >= 0.0 ? 1.0 : -1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
  return {{-n[1] / across, n[0] / across, 0.0}, {-n[0] * n[2] / across, -n[1] * n[2] / across, across}};
}

struct Side {
  MeshKey key;
  bool back = false;
  // Borrowed from the face record, so a Side must not outlive the geometry. Emit dereferences the
  // pointer unchecked; only the optional behind it may be empty.
  const std::optional<std::array<double, 9>>* texture_matrix = nullptr;
  double width = 1.0;
  double height = 1.0;
};

std::pair<double, double> TextureSize(const std::shared_ptr<RawMaterial>& material) {
  if (!material || !material->texture) return {1.0, 1.0};
  const RawTexture& texture = *material->texture;
  // A scale that is zero, negative or NaN fails the comparison and becomes 1, because Emit divides
  // by the result.
  return {texture.x_scale > 1e-9 ? texture.x_scale : 1.0, texture.y_scale > 1e-9 ? texture.y_scale : 1.0};
}

// (u, v) through the inverse of the matrix whose columns are its values in threes; a singular one counts as the
// identity.
std::pair<double, double> ThroughMatrix(const std::array<double, 9>& m, double u, double v) {
  // For the values {2,0,0, 0,2,0, 4,0,1} the determinant is 4, and (6, 2) maps to x = (2·6 − 8) /
  // 4 = 1 and y = 2·2 / 4 = 1, with w = 1.
  const double det =
      m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
  if (std::abs(det) < 1e-12) return {u, v};
  // Rows of the inverse are the cross products of the columns, over the determinant.
  const Vec3 c0{m[0], m[1], m[2]}, c1{m[3], m[4], m[5]}, c2{m[6], m[7], m[8]};
  const auto cross = [](const Vec3& a, const Vec3& b) {
    return Vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const Vec3 r0 = cross(c1, c2), r1 = cross(c2, c0), r2 = cross(c0, c1);
  const auto apply = [&](const Vec3& r) { return (r[0] * u + r[1] * v + r[2]) / det; };
  const double x = apply(r0), y = apply(r1);
  double w = apply(r2);
  // Keeps the perspective division below from dividing by a value at or near zero.
  if (std::abs(w) < 1e-12) w = 1.0;
  return {x / w, y / w};
}

void Emit(const GeometryBuilder& geometry, const RawFace& face, const std::vector<int64_t>& triangles,
          const TextureFrame& frame, const Side& side, MeshPart& part) {
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    // Swapping the last two corners reverses the winding, in step with the negated normal added
    // below.
    const std::array<int64_t, 3> corners = side.back ? std::array{triangles[t], triangles[t + 2], triangles[t + 1]}
                                                     : std::array{triangles[t], triangles[t + 1], triangles[t + 2]};
    std::array<uint64_t, 3> indices{};
    for (size_t c = 0; c < 3; ++c) {
      const Vec3& p = vertex_at(geometry.vertices, corners[c]);
      double u = p[0] * frame.u[0] + p[1] * frame.u[1] + p[2] * frame.u[2];
      double v = p[0] * frame.v[0] + p[1] * frame.v[1] + p[2] * frame.v[2];
      // The matrix applies to the plane coordinates before they are divided by the texture size;
      // the other order would scale its translation differently.
      if (*side.texture_matrix) std::tie(u, v) = ThroughMatrix(**side.texture_matrix, u, v);
      u /= side.width;
      v /= side.height;
      // A corner reuses a vertex only when its id and both coordinates match, so one point gets a
      // vertex per distinct texture position. The index offered is the current length of
      // positions, which holds only while positions, texcoords and normal_sums grow together.
      const auto [entry, added] = part.vertex_index.try_emplace(VertexKey{corners[c], u, v}, part.positions.size());
      if (added) {
        part.positions.push_back(p);
        part.texcoords.push_back({static_cast<float>(u), static_cast<float>(v)});
        part.normal_sums.push_back({0.0, 0.0, 0.0});
      }
      indices[c] = entry->second;
      Vec3& sum = part.normal_sums[entry->second];
      const double sign = side.back ? -1.0 : 1.0;
      // The face normal is added once per triangle corner, so a face with two triangles at a
      // vertex counts twice there. The sums are not normalised here.
      for (size_t axis = 0; axis < 3; ++axis) sum[axis] += sign * face.normal[axis];
    }
    part.triangles.push_back(indices);
  }
}

}  // namespace

// Orders by id, then u, then v. Going through NumberLess lets keys with NaN coordinates find their
// earlier entry again.
bool VertexKeyLess::operator()(const VertexKey& a, const VertexKey& b) const {
  if (a.vertex_id != b.vertex_id) return a.vertex_id < b.vertex_id;
  if (NumberLess(a.u, b.u)) return true;
  if (NumberLess(b.u, a.u)) return false;
  return NumberLess(a.v, b.v);
}

std::map<MeshKey, MeshPart> build_material_meshes(const RawParsed& parsed, const GeometryBuilder& geometry,
                                                  const MeshMaterialSource& source) {
  std::map<MeshKey, MeshPart> parts;
  for (const auto& [id, face] : geometry.faces) {
    const std::shared_ptr<RawMaterial> front = material_by_id(parsed, face.front_material_id);
    const std::shared_ptr<RawMaterial> back = material_by_id(parsed, face.back_material_id);
    const SceneColour front_colour = material_colour(front).value_or(source.default_colour);
    const SceneColour back_colour = material_colour(back).value_or(source.default_colour);
    const std::vector<std::vector<int64_t>> cycles = VertexCycles(geometry, face);
    if (cycles.empty()) continue;
    // Triangulated once from the front; the back side reuses the same list with its winding
    // reversed.
    const std::vector<int64_t> triangles = triangulate_face(geometry.vertices, cycles, face.normal);
    const TextureFrame frame = FrameOf(face.normal);
    const auto [front_width, front_height] = TextureSize(front);
    std::vector<Side> sides;
    // The resolved colours are compared, not the materials: two materials of equal colour, or one
    // missing and one of the default colour, give a single double-sided part that takes the
    // front's texture, matrix and size.
    if (front_colour == back_colour) {
      sides.push_back({{front_colour, true, source.texture_index(front)},
                       false,
                       &face.front_texture_matrix,
                       front_width,
                       front_height});
    } else {
      const auto [back_width, back_height] = TextureSize(back);
      sides.push_back({{front_colour, false, source.texture_index(front)},
                       false,
                       &face.front_texture_matrix,
                       front_width,
                       front_height});
      sides.push_back(
          {{back_colour, false, source.texture_index(back)}, true, &face.back_texture_matrix, back_width, back_height});
    }
    // Faces with equal keys from anywhere in the geometry gather in one part. The lookup creates
    // the part even when the face yielded no triangles.
    for (const Side& side : sides) Emit(geometry, face, triangles, frame, side, parts[side.key]);
  }
  return parts;
}

}  // namespace openskp
