// Curve chain upkeep: detaching edges from curves, breaking curves at vertices where other edges meet them, and
// dissolving a curve.
#include "topology/detail/CurveChains.h"

#include <map>
#include <optional>
#include <set>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::detail {
namespace {

// Keeps curve records and the curve link on each edge in step when a chain loses edges or is met
// by others at a vertex. Detaching cuts a chain into runs of surviving edges, while restoring
// first gathers break vertices per curve and then cuts there. Both paths end in dissolving the old
// curve and creating a plain curve for every run of two or more edges, so surviving edges get a
// new curve id, and an arc curve that is cut comes back as plain curves.
constexpr std::string_view kCurveChainsSource = "src\\model\\src\\topology\\CurveChains";

using CurveRun = std::vector<EntityId>;

const EdgeRecord& ReadChainEdge(const MutationWriter& writer, EntityId edge) {
  return writer.Read(edge).payload.Get<EdgeRecord>();
}

// A closed chain's first and last runs meet across its closing vertex, so they are one chain.
void JoinEndRuns(std::vector<CurveRun>& runs) {
  // Needs at least two runs. The first run is appended after the last, so the edges stay in
  // walking order across the closing vertex.
  CurveRun& last = runs.back();
  last.insert(last.end(), runs.front().begin(), runs.front().end());
  runs.erase(runs.begin());
}

// Replaces `curve` by one plain curve per run of at least two edges.
void ReplaceCurveByRuns(MutationWriter& writer, uint64_t context, EntityId curve, const std::vector<CurveRun>& runs) {
  // Dissolving must come first: it clears the link on the chain's live edges and would wipe the
  // links set below.
  DissolveCurve(writer, curve);
  for (const CurveRun& run : runs) {
    // A single-edge run stays without a curve, its link already cleared.
    if (run.size() < 2) continue;
    const EntityId piece = writer.Create(EntityType::kCurve, CurveRecord{run});
    writer.SetMember(context, ListNumber::kCurves, piece, true);
    for (const EntityId edge : run) writer.Edit(edge).payload.Get<EdgeRecord>().curve = piece;
  }
}

// The vertex two consecutive chain edges share: the earlier edge's start when the later one touches it, else its
// end when the later one touches that.
std::optional<EntityId> SharedChainVertex(const EdgeRecord& earlier, const EdgeRecord& later) {
  const auto touches = [&](EntityId vertex) { return vertex == later.start || vertex == later.end; };
  if (touches(earlier.start)) return earlier.start;
  if (touches(earlier.end)) return earlier.end;
  return std::nullopt;
}

// Breaks one curve at the vertices of `breaks` its chain passes; nothing changes unless two chains or more result.
void BreakCurve(MutationWriter& writer, uint64_t context, EntityId curve, const std::set<EntityId>& breaks) {
  const EntityRecord& record = writer.Read(curve);
  if (record.deleted) return;
  const std::vector<EntityId> chain = CurveEdgeList(record);
  if (chain.size() < 2) return;

  const EdgeRecord& first = ReadChainEdge(writer, chain.front());
  const EdgeRecord& last = ReadChainEdge(writer, chain.back());
  // Two consecutive edges share a vertex anyway, so a chain of two would look closed without the
  // size test.
  const bool closed = chain.size() >= 3 && SharedChainVertex(last, first).has_value();
  // Meaningful only for a closed chain; the next line tests that first.
  const EntityId closing = last.start == first.start || last.start == first.end ? last.start : last.end;
  const bool joins_across_closing = closed && !breaks.contains(closing);

  std::vector<CurveRun> runs{{chain.front()}};
  for (size_t i = 1; i < chain.size(); ++i) {
    const std::optional<EntityId> shared =
        SharedChainVertex(ReadChainEdge(writer, chain[i - 1]), ReadChainEdge(writer, chain[i]));
    if (shared && breaks.contains(*shared)) runs.emplace_back();
    runs.back().push_back(chain[i]);
  }
  // Joining the end runs costs one run, so three are needed to end with two. Take a closed chain
  // e0 to e3 starting at v0: a break at v2 alone gives {e0,e1},{e2,e3}, which would rejoin into
  // one, so nothing changes. Breaks at v1 and v3 give {e0},{e1,e2},{e3}, which become
  // {e1,e2},{e3,e0}.
  if (runs.size() < (joins_across_closing ? 3u : 2u)) return;
  if (joins_across_closing) JoinEndRuns(runs);
  ReplaceCurveByRuns(writer, context, curve, runs);
}

}  // namespace

// Accepts arc and plain curves and fails the check for other records. The result refers into the
// record, so callers here copy it before they write.
const std::vector<EntityId>& CurveEdgeList(const EntityRecord& curve) {
  if (const auto* arc = curve.payload.GetIf<ArcCurveRecord>()) return arc->edges;
  const auto* plain = curve.payload.GetIf<CurveRecord>();
  QUARVEL_CHECK(plain != nullptr, kCurveChainsSource, "record of type {} is no curve",
                static_cast<uint64_t>(curve.type));
  return plain->edges;
}

void DissolveCurve(MutationWriter& writer, EntityId curve) {
  const std::vector<EntityId> chain = CurveEdgeList(writer.Read(curve));
  writer.Delete(curve);
  for (const EntityId edge : chain) {
    if (writer.Read(edge).deleted) continue;
    writer.Edit(edge).payload.Get<EdgeRecord>().curve.reset();
  }
}

void DetachEdgesFromCurves(MutationWriter& writer, uint64_t context, std::span<const EntityId> edges) {
  const std::set<EntityId> detached(edges.begin(), edges.end());
  // A set, so a curve losing several edges is rebuilt once.
  std::set<EntityId> curves;
  for (const EntityId edge : detached) {
    if (const OptionalId curve = ReadChainEdge(writer, edge).curve) curves.insert(*curve);
  }
  for (const EntityId curve : curves) {
    const std::vector<EntityId> chain = CurveEdgeList(writer.Read(curve));
    std::vector<CurveRun> runs;
    bool after_gap = true;
    for (const EntityId edge : chain) {
      if (detached.contains(edge)) {
        after_gap = true;
        continue;
      }
      if (after_gap) runs.emplace_back();
      after_gap = false;
      runs.back().push_back(edge);
    }
    // Joining makes sense only if both end edges of the chain survived and a gap lies between
    // them.
    if (runs.size() >= 2 && runs.front().front() == chain.front() && runs.back().back() == chain.back()) {
      const Point3 chain_end =
          writer.Read(ReadChainEdge(writer, chain.back()).end).payload.Get<VertexRecord>().position;
      const Point3 chain_start =
          writer.Read(ReadChainEdge(writer, chain.front()).start).payload.Get<VertexRecord>().position;
      // Squared length, so the ends count as meeting within 1e-9.
      if (cgmath::LengthSquared(chain_end - chain_start) <= 1e-18) JoinEndRuns(runs);
    }
    ReplaceCurveByRuns(writer, context, curve, runs);
  }
}

void RestoreCurveChains(MutationWriter& writer, ModelState& state, uint64_t context,
                        std::span<const EntityId> vertices) {
  // Breaks are collected for all vertices before any curve is cut, since cutting replaces curve
  // ids; each curve is then cut once with its full set.
  std::map<EntityId, std::set<EntityId>> breaks;
  for (const EntityId vertex : std::set<EntityId>(vertices.begin(), vertices.end())) {
    if (writer.Read(vertex).deleted) continue;
    const std::span<const EntityId> at_vertex = state.EdgesAtVertex(context, vertex);
    const std::vector<EntityId> edges(at_vertex.begin(), at_vertex.end());
    for (const EntityId edge : edges) {
      const OptionalId curve = ReadChainEdge(writer, edge).curve;
      if (!curve) continue;
      for (const EntityId other : edges) {
        // An edge without a curve differs too, so it also causes a break.
        if (ReadChainEdge(writer, other).curve != curve) {
          breaks[*curve].insert(vertex);
          break;
        }
      }
    }
  }
  for (const auto& [curve, at] : breaks) BreakCurve(writer, context, curve, at);
}

void RestoreCurveChainsAt(ModelState& state, uint64_t context, std::span<const EntityId> vertices) {
  MutationWriter writer(state);
  RestoreCurveChains(writer, state, context, vertices);
  writer.Finish();
}

}  // namespace model::detail
