// Splitting the curves that a new container's contents cut through.
#include "edits/detail/ContainerCurveSplit.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail/MutationWriter.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {
namespace {

// A run of consecutive indices into a curve's edge list, in curve order (a wrapped run crosses the end).
using CurveRun = std::vector<size_t>;

// The result refers into `payload`, so the payload has to outlive it; SplitOneCurve keeps its own
// copy for that.
const std::vector<EntityId>& CurveSplitEdges(const EntityPayload& payload) {
  if (const auto* arc = payload.GetIf<ArcCurveRecord>()) return arc->edges;
  return payload.Get<CurveRecord>().edges;
}

const Point3& CurveSplitStartPosition(const MutationWriter& writer, EntityId edge) {
  return writer.Read(writer.Read(edge).payload.Get<EdgeRecord>().start).payload.Get<VertexRecord>().position;
}

// Compares positions rather than vertex ids, because the cut may already have given one of the two
// seam edges a duplicated vertex at the same place. The limit is on the squared distance, so the
// ends may lie 1e-9 apart.
bool CurveSplitIsClosed(const MutationWriter& writer, const std::vector<EntityId>& edges) {
  const Point3& first = CurveSplitStartPosition(writer, edges.front());
  const EntityId last_end = writer.Read(edges.back()).payload.Get<EdgeRecord>().end;
  const Point3& last = writer.Read(last_end).payload.Get<VertexRecord>().position;
  return cgmath::LengthSquared(last - first) <= 1e-18;
}

// Collects maximal runs of taken indices. For a closed curve of 6 edges with 0, 1, 4 and 5 taken,
// the runs [0,1] and [4,5] join across the seam into [4,5,0,1]; an open curve keeps them apart.
template <typename Taken>
std::vector<CurveRun> CurveSplitRuns(size_t count, bool closed, Taken taken) {
  std::vector<CurveRun> runs;
  for (size_t i = 0; i < count; ++i) {
    if (!taken(i)) continue;
    if (i == 0 || !taken(i - 1)) runs.emplace_back();
    runs.back().push_back(i);
  }
  if (closed && runs.size() >= 2 && runs.front().front() == 0 && runs.back().back() == count - 1) {
    CurveRun joined = std::move(runs.back());
    runs.pop_back();
    joined.insert(joined.end(), runs.front().begin(), runs.front().end());
    runs.front() = std::move(joined);
  }
  return runs;
}

double CurveSplitWrap(double angle) {
  // fmod keeps the sign of its argument, so -pi/2 stays negative here and the next line lifts it
  // to 3pi/2.
  double wrapped = std::fmod(angle, 2 * std::numbers::pi);
  if (wrapped < 0) wrapped += 2 * std::numbers::pi;
  return wrapped;
}

// The arc's angles narrowed to the run: from the start of its first edge to the start of the edge after it.
void NarrowArcToRun(const MutationWriter& writer, const std::vector<EntityId>& edges, const CurveRun& run,
                    ArcCurveRecord& arc) {
  const Vector3 y_axis = cgmath::Cross(arc.normal, arc.x_axis);
  const auto angle_of = [&](const Point3& p) {
    const Vector3 d = p - arc.center;
    return std::atan2(cgmath::Dot(d, y_axis), cgmath::Dot(d, arc.x_axis));
  };
  const double s0 = arc.start_angle;
  const double s1 = arc.end_angle;
  // Arcs may run either way. Multiplying by `dir` before and after wrapping measures the travel
  // from the start along the arc: from 0 to -pi, a point at -pi/2 has travelled pi/2 and gets the
  // angle -pi/2.
  const double dir = s1 >= s0 ? 1.0 : -1.0;
  const size_t k = run.front();
  const size_t j = run.back();
  double start = s0;
  if (k != 0) start = s0 + dir * CurveSplitWrap((angle_of(CurveSplitStartPosition(writer, edges[k])) - s0) * dir);
  double end = s1;
  if (j != edges.size() - 1) {
    end = s0 + dir * CurveSplitWrap((angle_of(CurveSplitStartPosition(writer, edges[j + 1])) - s0) * dir);
  }
  while ((end - start) * dir <= 0) end += 2 * std::numbers::pi * dir;
  // A wrapped run needs the extra turn added above: on a circle of four equal edges starting at 0,
  // run [3,0] starts at 3pi/2 and its end pi/2 becomes 5pi/2.
  arc.start_angle = start;
  arc.end_angle = end;
  arc.is_circle = false;
}

// Leaves a curve alone when no edge of it goes inside. Otherwise the curve is taken apart and
// rebuilt as one piece per run, and a shared edge counts on both sides.
void SplitOneCurve(MutationWriter& writer, EntityId curve, const ContainerCut& cut) {
  // A copy, since the record is deleted and then overwritten while `edges` and each new payload
  // still draw on it.
  const EntityRecord source = writer.Read(curve);
  const std::vector<EntityId>& edges = CurveSplitEdges(source.payload);
  const auto inside = [&](size_t i) { return cut.inside_ids->contains(edges[i]); };
  bool any_inside = false;
  for (size_t i = 0; i < edges.size(); ++i) any_inside = any_inside || inside(i);
  if (!any_inside) return;

  writer.SetMember(cut.outer_context, ListNumber::kCurves, curve, false);
  writer.Delete(curve);
  for (const EntityId edge : edges) writer.Edit(edge).payload.Get<EdgeRecord>().curve = std::nullopt;
  const bool closed = CurveSplitIsClosed(writer, edges);

  bool id_kept = false;
  const auto place_runs = [&](const std::vector<CurveRun>& runs, uint64_t context, auto map_edge) {
    for (const CurveRun& run : runs) {
      // A lone edge left by the cut becomes a plain edge. Of five edges with 1 and 2 inside, [0]
      // is dropped and [3,4] and [1,2] become curves. A curve that had a single edge to begin with
      // survives whole.
      if (run.size() < 2 && run.size() != edges.size()) continue;
      std::vector<EntityId> run_edges;
      for (const size_t i : run) run_edges.push_back(map_edge(edges[i]));
      EntityPayload payload = source.payload;
      if (auto* arc = payload.GetIf<ArcCurveRecord>()) {
        // An uncut arc keeps its angles and its circle flag.
        if (run.size() != edges.size()) NarrowArcToRun(writer, edges, run, *arc);
        arc->edges = run_edges;
      } else {
        payload.Get<CurveRecord>().edges = run_edges;
      }
      // The first piece placed takes over the old id by reviving the deleted record; later pieces
      // get new ids.
      EntityId id = curve;
      if (id_kept) {
        id = writer.Create(source.type, std::move(payload));
      } else {
        EntityRecord& revived = writer.Edit(curve);
        revived.deleted = false;
        revived.payload = std::move(payload);
        id_kept = true;
      }
      writer.SetMember(context, ListNumber::kCurves, id, true);
      for (const EntityId edge : run_edges) writer.Edit(edge).payload.Get<EdgeRecord>().curve = id;
    }
  };
  // Outside runs go first, so the old id stays in the outer context whenever a piece remains
  // there.
  place_runs(CurveSplitRuns(edges.size(), closed, [&](size_t i) { return cut.outside_edges->contains(edges[i]); }),
             cut.outer_context, [](EntityId edge) { return edge; });
  place_runs(CurveSplitRuns(edges.size(), closed, inside), cut.inner_context,
             [&](EntityId edge) { return cut.inside_ids->at(edge); });
}

}  // namespace

void SplitCurvesAtContainerCut(MutationWriter& writer, const MemberIds& curves, const ContainerCut& cut) {
  for (const EntityId curve : curves) {
    if (!writer.Read(curve).deleted) SplitOneCurve(writer, curve, cut);
  }
}

}  // namespace model::detail
