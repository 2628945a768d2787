// The model builder's steps for a drawing context's vertices, edges and faces handed over whole as flat lists.
#include <vector>

#include "builder/detail/BulkContextBuild.h"
#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/Check.h"
#include "model/ModelBuilder.h"

namespace model {
namespace {

// Turns flat lists of vertices, edges and faces into records of a drawing context by way of
// BulkContextBuild, which is handed a count and a callback that yields the record for each index.
// List indices become entity ids by adding them to the first id of their run. The vertices and
// edges go in first, and the ContentIds they return must be given back when the faces are added,
// because the edge uses are resolved against its first edge and edge count.
constexpr std::string_view kContentsSource = "src\\model\\src\\ModelBuilderBulkContents";

// An empty handle stays an empty id, so an absent material is never dereferenced.
template <typename Handle>
std::optional<EntityId> IdOf(const std::optional<Handle>& handle) {
  if (!handle) return std::nullopt;
  return handle->GetId();
}

}  // namespace

ContentIds ModelBuilder::AddVerticesAndEdges(Entities context, std::span<const cgmath::Point3<double>> vertices,
                                             std::span<const ContentEdge> edges) {
  detail::BulkContextBuild bulk(*this, context, true);
  ContentIds ids{.edge_count = edges.size()};
  // The new vertices take consecutive ids, which the edge callback relies on: with a first vertex
  // of 100, an edge from 0 to 2 gets start 100 and end 102.
  ids.first_vertex = bulk.AddVertices(vertices.size(), [&](uint64_t i) { return vertices[i]; });
  const uint64_t first_vertex = ids.first_vertex.GetValue();
  ids.first_edge = bulk.AddEdges(edges.size(), [&](uint64_t i) {
    const ContentEdge& edge = edges[i];
    // The index is tested before it is added to the first id, since an index equal to the vertex
    // count would already give an id past the last new vertex.
    QUARVEL_CHECK(edge.start < vertices.size() && edge.end < vertices.size(), kContentsSource,
                  "edge {} names a vertex beyond those given", i);
    detail::EdgeRecord record;
    record.start = EntityId(first_vertex + edge.start);
    record.end = EntityId(first_vertex + edge.end);
    record.soft = edge.soft;
    record.smooth = edge.smooth;
    record.hidden = edge.hidden;
    return record;
  });
  return ids;
}

EntityId ModelBuilder::AddFacesWithLoops(Entities context, const ContentIds& ids, std::span<const uint32_t> use_counts,
                                         std::span<const ContentEdgeUse> edge_uses,
                                         std::span<const ContentFace> faces) {
  Impl& impl = Building();
  std::vector<uint32_t> loop_counts;
  loop_counts.reserve(faces.size());
  for (const ContentFace& face : faces) {
    // Owners are checked here for the whole list, before the bulk build starts; the face callback
    // below does not check them again.
    if (face.material) impl.CheckBelongs(*face.material, "face material");
    if (face.layer) impl.CheckBelongs(*face.layer, "element layer");
    loop_counts.push_back(face.loop_count);
  }
  uint64_t uses = 0;
  // The sum is 64-bit so that many 32-bit counts cannot wrap it. Loops of 4 and 3 uses need
  // exactly 7 edge uses.
  for (const uint32_t count : use_counts) uses += count;
  QUARVEL_CHECK(uses == edge_uses.size(), kContentsSource, "the loops list {} edge uses, not as many as given", uses);
  const uint64_t first_edge = ids.first_edge.GetValue();
  detail::BulkContextBuild bulk(*this, context, true);
  // The callbacks hold references to locals of this method, so they can only be run before it
  // returns.
  return bulk.AddFacesAfterLoops({.loop_counts = loop_counts,
                                  .use_counts = use_counts,
                                  .use_at =
                                      [&](uint64_t u) {
                                        // Here u runs through the uses of all loops as one flat
                                        // list.
                                        const ContentEdgeUse& use = edge_uses[u];
                                        QUARVEL_CHECK(use.edge < ids.edge_count, kContentsSource,
                                                      "edge use {} names an edge beyond those given", u);
                                        detail::EdgeUseRecord record;
                                        record.edge = EntityId(first_edge + use.edge);
                                        record.reversed = use.reversed;
                                        return record;
                                      },
                                  .face_at =
                                      [&](uint64_t f) {
                                        const ContentFace& face = faces[f];
                                        detail::FaceRecord record;
                                        record.attributes.Set(&detail::FaceAttributes::material, IdOf(face.material));
                                        record.hidden = face.hidden;
                                        record.attributes.Set(&detail::FaceAttributes::uv_transform, face.uv_transform);
                                        if (face.layer)
                                          record.attributes.Set(&detail::FaceAttributes::layer, IdOf(face.layer));
                                        return record;
                                      }});
}

}  // namespace model
