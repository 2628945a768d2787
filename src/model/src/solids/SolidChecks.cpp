// Closed solids: the closure test over edge uses, the sentences that name an unusable solid, and the enclosed
// volume with cavities subtracted.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/detail/ModelState.h"
#include "derived/detail/Shells.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Solids.h"
#include "solids/detail/SolidOperandReading.h"

namespace model {
namespace {
namespace solid_checks {

using Point3 = cgmath::Point3<double>;

// From this many faces or edges on, the closure test reads them on several threads.
constexpr size_t kParallelFaces = 4096;

// One use of an edge by the face at an index.
struct UseOfEdge {
  EntityId edge;
  size_t face = 0;
  bool reversed = false;
};

// One edge-connected shell of a solid: its faces, box and signed volume.
struct VolumeShell {
  std::vector<detail::FacePolygon> faces;
  cgmath::BBox3<double> box;
  double volume = 0.0;
};

bool BoxInside(const cgmath::BBox3<double>& inner, const cgmath::BBox3<double>& outer) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

// The point the volume's cones are summed from: from a far origin each cone would be huge and their sum would
// cancel away the digits the volume lives in. It is the bounds' centre rounded to a multiple of the power of two at
// least twice the solid's size, so that a solid whose bounds reach the origin, or lie within its own size of it, is
// summed from the origin as it always was and keeps its volume to the last digit.
Point3 ConeApex(const cgmath::BBox3<double>& bounds) {
  const cgmath::Vector3<double> size = bounds.max - bounds.min;
  const double extent = std::max({size.x, size.y, size.z});
  const double step = extent > 0.0 ? std::exp2(std::ceil(std::log2(2.0 * extent))) : 1.0;
  const auto snapped = [&](double low, double high) { return std::round((low + 0.5 * (high - low)) / step) * step; };
  return {snapped(bounds.min.x, bounds.max.x), snapped(bounds.min.y, bounds.max.y),
          snapped(bounds.min.z, bounds.max.z)};
}

}  // namespace solid_checks
}  // namespace

bool IsClosedSolid(const Entities& context) {
  // Read from the records: handles would lock the model and fill a vector for every loop and use.
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  if (state == nullptr || context.GetContext() >= state->contexts.size()) return false;
  const detail::ContextContents& contents = state->contexts[context.GetContext()];
  const detail::RecordStore& records = state->entities;
  const auto live = [&](EntityId id) { return records.FindLive(id) != nullptr; };
  if (std::ranges::any_of(contents.groups, live) || std::ranges::any_of(contents.instances, live)) return false;
  std::vector<EntityId> faces;
  faces.reserve(contents.faces.size());
  for (const EntityId id : contents.faces) {
    if (live(id)) faces.push_back(id);
  }
  if (faces.empty()) return false;
  // Every use in one sorted list, rather than a map of small lists: the uses of an edge end up side by side. The
  // records are only read, so ranges of faces are gathered side by side.
  std::vector<std::vector<solid_checks::UseOfEdge>> ranges(faces.size() < solid_checks::kParallelFaces ? 1 : 64);
  parallel::ParallelFor(ranges.size(), 1, [&](size_t first, size_t last) {
    for (size_t range = first; range < last; ++range) {
      std::vector<solid_checks::UseOfEdge>& uses = ranges[range];
      for (size_t i = faces.size() * range / ranges.size(); i < faces.size() * (range + 1) / ranges.size(); ++i) {
        for (const EntityId loop : records[faces[i]].payload.Get<detail::FaceRecord>().loops) {
          for (const EntityId use_id : records[loop].payload.Get<detail::LoopRecord>().edge_uses) {
            const auto& use = records[use_id].payload.Get<detail::EdgeUseRecord>();
            uses.push_back({use.edge, i, use.reversed});
          }
        }
      }
    }
  });
  std::vector<solid_checks::UseOfEdge> uses;
  for (std::vector<solid_checks::UseOfEdge>& range : ranges) uses.insert(uses.end(), range.begin(), range.end());
  std::ranges::sort(uses, {}, &solid_checks::UseOfEdge::edge);
  std::atomic<bool> closed = true;
  parallel::ParallelFor(contents.edges.size(), solid_checks::kParallelFaces, [&](size_t begin, size_t end) {
    auto edge = contents.edges.At(begin);
    for (size_t n = begin; n < end && closed.load(std::memory_order_relaxed); ++n, ++edge) {
      if (!live(*edge)) continue;
      const auto [first, last] = std::ranges::equal_range(uses, *edge, {}, &solid_checks::UseOfEdge::edge);
      if (last - first != 2 || first[0].face == first[1].face || first[0].reversed == first[1].reversed) {
        closed.store(false, std::memory_order_relaxed);
      }
    }
  });
  return closed.load();
}

std::string SolidOperandName(const Entity& element) {
  std::string name;
  std::string fallback = "a group";
  if (element.GetType() == EntityType::kGroup && element.IsValid()) {
    name = Group(element.GetState(), element.GetId()).GetName();
  } else if (element.GetType() == EntityType::kComponentInstance && element.IsValid()) {
    const ComponentInstance instance(element.GetState(), element.GetId());
    name = instance.GetName();
    if (name.empty()) name = instance.GetDefinition().GetName();
    fallback = "a component";
  }
  return name.empty() ? fallback : "\"" + name + "\"";
}

std::optional<std::string> CheckSolidOperand(const Entity& element) {
  const std::optional<detail::SolidOperandReading> operand = detail::ReadSolidOperand(element);
  if (!operand) return "solid tools work on solid groups or components";
  const std::string name = SolidOperandName(element);
  const Entities& contents = operand->entities;
  std::optional<Entity> nested;
  if (const std::vector<Group> groups = contents.GetGroups(); !groups.empty()) {
    nested = groups.front();
  } else if (const std::vector<ComponentInstance> instances = contents.GetInstances(); !instances.empty()) {
    nested = instances.front();
  }
  if (nested) {
    const std::string nested_name = SolidOperandName(*nested);
    const std::string pronoun = nested_name.starts_with('"') ? nested_name : "it";
    const std::string kind = element.GetType() == EntityType::kGroup ? "group" : "component";
    return name + " holds " + nested_name + " inside it; a solid holds only faces and edges, so explode the " + kind +
           " around " + pronoun + " first";
  }
  if (contents.GetFaces().empty()) return name + " has no faces, so it is not a solid";
  if (IsClosedSolid(contents)) return std::nullopt;
  return name + " is not a closed solid; each of its edges must join exactly two faces";
}

std::optional<double> SolidVolume(const Entities& context, const cgmath::Affine3<double>& transformation) {
  if (!IsClosedSolid(context)) return std::nullopt;
  const std::vector<Face> faces = context.GetFaces();
  const std::vector<uint32_t> labels = detail::GroupFacesByEdges(faces);
  std::vector<std::vector<std::vector<solid_checks::Point3>>> face_loops;
  face_loops.reserve(faces.size());
  cgmath::BBox3<double> bounds;
  for (const Face& face : faces) {
    face_loops.push_back(face.LoopPolygons({}));
    for (const std::vector<solid_checks::Point3>& loop : face_loops.back()) {
      for (const solid_checks::Point3& p : loop) bounds.Grow(p);
    }
  }
  const solid_checks::Point3 apex = solid_checks::ConeApex(bounds);
  std::map<uint32_t, solid_checks::VolumeShell> shells;
  for (size_t i = 0; i < faces.size(); ++i) {
    std::vector<std::vector<solid_checks::Point3>>& loops = face_loops[i];
    if (loops.empty()) continue;
    for (std::vector<solid_checks::Point3>& loop : loops) {
      for (solid_checks::Point3& p : loop) p = cgmath::AsPoint(p - apex);
    }
    const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(loops.front());
    if (!normal) continue;
    double area = 0.0;
    for (size_t loop = 0; loop < loops.size(); ++loop) {
      const double loop_area = 0.5 * cgmath::Length(geometry::NewellVector(loops[loop]));
      area += loop == 0 ? loop_area : -loop_area;
    }
    solid_checks::VolumeShell& shell = shells[labels[i]];
    shell.volume += cgmath::Dot(*normal, cgmath::AsVector(loops.front().front())) * std::max(area, 0.0) / 3.0;
    for (const std::vector<solid_checks::Point3>& loop : loops) {
      for (const solid_checks::Point3& p : loop) shell.box.Grow(p);
    }
    shell.faces.push_back({std::move(loops), *normal});
  }
  double total = 0.0;
  for (const auto& [label, shell] : shells) {
    const solid_checks::Point3& probe = shell.faces.front().loops.front().front();
    bool cavity = false;
    for (const auto& [other_label, other] : shells) {
      if (other_label == label || !solid_checks::BoxInside(shell.box, other.box)) continue;
      const std::optional<bool> inside = detail::PointInsideFaces(other.faces, probe);
      if (!inside) return std::nullopt;
      if (*inside) cavity = !cavity;
    }
    total += cavity ? -std::abs(shell.volume) : std::abs(shell.volume);
  }
  return total * std::abs(transformation.Determinant());
}

}  // namespace model
