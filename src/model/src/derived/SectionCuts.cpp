// The lines in which a model's active section planes cut its visible faces, and the fills of cut closed solids.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/PointOrder.h"
#include "derived/detail/FaceSets.h"
#include "derived/detail/SectionFill.h"
#include "foundation/geometry/PlaneClip.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/ContextOccurrence.h"
#include "model/Model.h"
#include "model/SectionCut.h"
#include "model/SectionPlaneOccurrence.h"

namespace model {
namespace {
namespace section_cuts {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

// A face lies parallel to a plane when the cross product of their normals is this short against the face's
// Newell vector.
constexpr double kParallelFaceRatio = 1e-12;

// Per face of a context, in GetFaces order (hidden faces included): whether it belongs to a closed set of faces,
// one in which every edge joins exactly two different faces of the set. Records are read directly: contexts hold
// up to millions of faces.
std::vector<bool> ClosedFaces(const detail::ModelState& state, const std::vector<Face>& faces) {
  // (edge, face position) for every edge use; a face that uses an edge twice stands twice.
  std::vector<std::pair<EntityId, size_t>> uses;
  for (size_t f = 0; f < faces.size(); ++f) {
    for (const EntityId loop : state.entities[faces[f].GetId()].payload.Get<detail::FaceRecord>().loops) {
      for (const EntityId use : state.entities[loop].payload.Get<detail::LoopRecord>().edge_uses) {
        uses.emplace_back(state.entities[use].payload.Get<detail::EdgeUseRecord>().edge, f);
      }
    }
  }
  std::ranges::sort(uses);
  detail::FaceSets sets(faces.size());
  std::vector<std::pair<size_t, size_t>> edge_runs;  // [begin, end) in `uses` per edge
  for (size_t begin = 0; begin < uses.size();) {
    size_t end = begin + 1;
    while (end < uses.size() && uses[end].first == uses[begin].first) ++end;
    for (size_t i = begin; i < end; ++i) sets.Join(uses[i].second, uses[begin].second);
    edge_runs.emplace_back(begin, end);
    begin = end;
  }
  std::vector<bool> open(faces.size(), false);
  for (const auto& [begin, end] : edge_runs) {
    if (end - begin != 2 || uses[begin].second == uses[begin + 1].second) open[sets.Root(uses[begin].second)] = true;
  }
  std::vector<bool> closed(faces.size());
  for (size_t f = 0; f < faces.size(); ++f) closed[f] = !open[sets.Root(f)];
  return closed;
}

// The segments (two points each) in which the plane crosses the face's loops, appended to `segments`. The
// crossing of a side is computed from its ends in lexicographic order, so the two faces sharing an edge produce
// exactly the same point and cut chains meet without gaps.
void AppendCrossingSegments(const std::vector<std::vector<Point3>>& loops, const SectionPlaneOccurrence& plane,
                            std::vector<Point3>& segments) {
  if (loops.empty() || loops.front().size() < 3) return;
  const Vector3 newell = geometry::NewellVector(loops.front());
  const Vector3 across = cgmath::Cross(plane.normal, newell);
  const double across_length = cgmath::Length(across);
  if (across_length <= kParallelFaceRatio * cgmath::Length(newell)) return;
  const Vector3 line = across / across_length;
  const cgmath::Plane3<double> cutting{plane.point, plane.normal};

  std::vector<std::pair<double, Point3>> crossings;
  for (const std::vector<Point3>& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const Point3& a = loop[i];
      const Point3& b = loop[(i + 1) % loop.size()];
      const double da = geometry::SignedDistance(cutting, a);
      const double db = geometry::SignedDistance(cutting, b);
      if ((da >= 0) == (db >= 0)) continue;
      const bool a_first = !detail::LexicographicLess(b, a);
      const Point3& low = a_first ? a : b;
      const Point3& high = a_first ? b : a;
      const double d_low = a_first ? da : db;
      const double d_high = a_first ? db : da;
      Point3 crossing = low;
      if (d_high == 0) {
        crossing = high;
      } else if (d_low != 0) {
        crossing = low + (high - low) * (d_low / (d_low - d_high));
      }
      crossings.emplace_back(cgmath::Dot(cgmath::AsVector(crossing), line), crossing);
    }
  }
  std::ranges::sort(crossings, {}, &std::pair<double, Point3>::first);
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    if (crossings[i].second == crossings[i + 1].second) continue;
    segments.push_back(crossings[i].second);
    segments.push_back(crossings[i + 1].second);
  }
}

// Appends the parts of the segments on the kept side of every plane but the one that made them.
void AppendClippedSegments(const std::vector<Point3>& segments, const std::vector<SectionPlaneOccurrence>& planes,
                           size_t cutting, std::vector<Point3>& out) {
  for (size_t s = 0; s + 1 < segments.size(); s += 2) {
    std::optional<geometry::ClippedSegment> kept = geometry::ClippedSegment{segments[s], segments[s + 1]};
    for (size_t j = 0; j < planes.size() && kept; ++j) {
      if (j == cutting) continue;
      kept = geometry::ClipSegmentToPlane(kept->start, kept->end, {planes[j].point, planes[j].normal});
    }
    if (!kept) continue;
    out.push_back(kept->start);
    out.push_back(kept->end);
  }
}

// The box's eight corners after the transform lie on both sides of the plane; touching it from the kept side is
// not enough.
bool BoxStraddles(const cgmath::BBox3<double>& box, const cgmath::Affine3<double>& transform,
                  const SectionPlaneOccurrence& plane) {
  const cgmath::Plane3<double> cutting{plane.point, plane.normal};
  bool removed = false;
  bool kept = false;
  for (int corner = 0; corner < 8; ++corner) {
    const double distance = geometry::SignedDistance(cutting, transform.TransformPoint(box.Corner(corner)));
    (distance < 0 ? removed : kept) = true;
  }
  return removed && kept;
}

bool ContainersVisible(const InstancePath& path) {
  return std::ranges::all_of(path.GetSteps(), [](const DrawingElement& step) { return step.IsVisible(); });
}

struct FillJob {
  size_t cut = 0;
  std::vector<Point3> segments;
  std::vector<detail::FillClipPlane> clip_planes;
};

class SectionCutter {
 public:
  SectionCutter(const Model& model, bool with_fills) : model_(model), with_fills_(with_fills) {}

  void Cut(const ContextOccurrence& occurrence) {
    if (!ContainersVisible(occurrence.path)) return;
    const std::vector<SectionPlaneOccurrence> planes = CollectSectionPlanes(model_.GetRootEntities(), occurrence.path);
    if (planes.empty()) return;
    const std::optional<cgmath::BBox3<double>> bounds = occurrence.entities.GetBounds();
    // The faces' polygons are read once per occurrence, on the first plane that reaches them.
    std::optional<std::vector<FaceLoops>> faces;
    for (size_t i = 0; i < planes.size(); ++i) {
      if (bounds && !BoxStraddles(*bounds, occurrence.transform, planes[i])) continue;
      const size_t cut = FindOrAddCut(planes[i]);
      if (!faces) faces = VisibleFaceLoops(occurrence);
      std::vector<Point3> segments;
      std::vector<Point3> fill_segments;
      for (const FaceLoops& face : *faces) {
        const size_t before = segments.size();
        AppendCrossingSegments(face.loops, planes[i], segments);
        if (face.closed) fill_segments.insert(fill_segments.end(), segments.begin() + before, segments.end());
      }
      AppendClippedSegments(segments, planes, i, cuts_[cut].segments);
      if (!fill_segments.empty()) {
        FillJob& job = fill_jobs_.emplace_back(FillJob{cut, std::move(fill_segments), {}});
        for (size_t j = 0; j < planes.size(); ++j) {
          if (j != i) job.clip_planes.push_back({planes[j].point, planes[j].normal});
        }
      }
    }
  }

  std::expected<std::vector<SectionCut>, ModelError> Finish() {
    for (const FillJob& job : fill_jobs_) {
      SectionCut& cut = cuts_[job.cut];
      auto triangles = detail::SectionFillTriangles(job.segments, cut.normal, job.clip_planes);
      if (!triangles) return std::unexpected(std::move(triangles.error()));
      cut.fill_triangles.insert(cut.fill_triangles.end(), triangles->begin(), triangles->end());
    }
    return std::move(cuts_);
  }

 private:
  struct FaceLoops {
    std::vector<std::vector<Point3>> loops;
    // Only ever set when fills were asked for.
    bool closed = false;
  };

  size_t FindOrAddCut(const SectionPlaneOccurrence& plane) {
    const auto found = std::ranges::find_if(
        cuts_, [&](const SectionCut& cut) { return cut.plane == plane.plane && cut.path == plane.path; });
    if (found != cuts_.end()) return static_cast<size_t>(found - cuts_.begin());
    cuts_.push_back({plane.plane, plane.path, plane.point, plane.normal, {}, {}});
    return cuts_.size() - 1;
  }

  // The loops of the context's visible faces in root coordinates. A hidden face is not cut but still closes its
  // solid, so closedness is judged over all faces.
  std::vector<FaceLoops> VisibleFaceLoops(const ContextOccurrence& occurrence) {
    const std::vector<Face> faces = occurrence.entities.GetFaces();
    const std::vector<bool>* closed = nullptr;
    if (with_fills_) {
      auto [entry, added] = closed_faces_.try_emplace(occurrence.entities.GetContext());
      if (added) entry->second = ClosedFaces(*model_.GetState(), faces);
      closed = &entry->second;
    }
    std::vector<FaceLoops> visible;
    for (size_t f = 0; f < faces.size(); ++f) {
      if (!faces[f].IsVisible()) continue;
      visible.push_back({faces[f].LoopPolygons(occurrence.transform), closed != nullptr && (*closed)[f]});
    }
    return visible;
  }

  const Model& model_;
  bool with_fills_;
  std::vector<SectionCut> cuts_;
  std::unordered_map<uint64_t, std::vector<bool>> closed_faces_;
  std::vector<FillJob> fill_jobs_;
};

}  // namespace section_cuts
}  // namespace

std::expected<std::vector<SectionCut>, ModelError> ComputeSectionCuts(const Model& model, bool with_fills) {
  auto root = InstancePath::Root(model);
  if (!root) return std::unexpected(std::move(root.error()));
  if (!AnyActiveSectionPlane(model)) return std::vector<SectionCut>{};
  section_cuts::SectionCutter cutter(model, with_fills);
  auto walked = VisitContextOccurrences(*root, [&](const ContextOccurrence& o) { cutter.Cut(o); });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return cutter.Finish();
}

}  // namespace model
