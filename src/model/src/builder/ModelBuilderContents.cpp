// The model builder's drawing-context steps: vertices, edges, curves, loops, faces, containers, guides,
// annotations, and putting elements on layers.
#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/ElementAttributes.h"
#include "core/detail/PerpendicularOffset.h"
#include "model/ModelBuilder.h"

namespace model {
namespace {

// Adds entities to a drawing context one at a time, each step storing a record, listing its id in
// the context and returning a handle made of the builder's state and that id. Steps take the
// handles of earlier steps, so a face is built up from vertices through edges, edge uses and
// loops. Curves, loops and faces also write their own id into the records they are made of, which
// needs those records to exist first. Setting a layer is the exception: it changes an existing
// element and reports failure as a result.
std::optional<EntityId> IdOf(const std::optional<Material>& material) {
  if (!material) return std::nullopt;
  return material->GetId();
}

// Order and duplicates are kept as given, and no handle is filtered out; an empty span gives an
// empty list.
template <typename Handle>
std::vector<EntityId> AllIds(std::span<const Handle> handles) {
  std::vector<EntityId> ids;
  ids.reserve(handles.size());
  for (const Handle& handle : handles) ids.push_back(handle.GetId());
  return ids;
}

}  // namespace

// Every step: owner checks of the handles it takes, the record, then the context's lists (none for a foreign
// context), then back-references.

Vertex ModelBuilder::AddVertex(Entities context, const cgmath::Point3<double>& position) {
  Impl& impl = Building();
  // No search is made for a vertex already at this position, so callers that want edges to meet
  // must pass the same Vertex handle to both.
  const EntityId id = impl.AppendRecord(EntityType::kVertex, detail::VertexRecord{position});
  impl.AddToContext(context, id);
  return Vertex(impl.state, id);
}

Edge ModelBuilder::AddEdge(Entities context, Vertex start, Vertex end, std::optional<Material> material, bool soft,
                           bool smooth, bool hidden) {
  Impl& impl = Building();
  impl.CheckBelongs(start, "edge start");
  impl.CheckBelongs(end, "edge end");
  // The material is optional, so it is checked only when present; IdOf below likewise keeps an
  // absent one empty.
  if (material) impl.CheckBelongs(*material, "edge material");
  detail::EdgeRecord record;
  record.start = start.GetId();
  record.end = end.GetId();
  record.attributes.Set(&detail::EdgeAttributes::material, IdOf(material));
  record.soft = soft;
  record.smooth = smooth;
  record.hidden = hidden;
  // The record is moved away here, so anything needed later must come from the id or the
  // parameters.
  const EntityId id = impl.AppendRecord(EntityType::kEdge, std::move(record));
  impl.AddToContext(context, id);
  return Edge(impl.state, id);
}

Curve ModelBuilder::AddCurve(Entities context, std::span<const Edge> edges) {
  Impl& impl = Building();
  for (const Edge& edge : edges) impl.CheckBelongs(edge, "curve");
  const EntityId id = impl.AppendRecord(EntityType::kCurve, detail::CurveRecord{AllIds(edges)});
  impl.AddToContext(context, id);
  // The link needs the curve's id, so it can only follow the append.
  impl.LinkCurve(edges, id);
  return Curve(impl.state, id);
}

ArcCurve ModelBuilder::AddArcCurve(Entities context, std::span<const Edge> edges, const cgmath::Point3<double>& center,
                                   double radius, const cgmath::Vector3<double>& normal,
                                   const cgmath::Vector3<double>& x_axis, double start_angle, double end_angle,
                                   bool is_circle) {
  Impl& impl = Building();
  for (const Edge& edge : edges) impl.CheckBelongs(edge, "arc curve");
  // The fields are filled by position. Normal and x axis share a type, as do the start and end
  // angles, so swapping either pair would still compile.
  detail::ArcCurveRecord record{AllIds(edges), center, radius, normal, x_axis, start_angle, end_angle, is_circle};
  const EntityId id = impl.AppendRecord(EntityType::kArcCurve, std::move(record));
  impl.AddToContext(context, id);
  impl.LinkCurve(edges, id);
  return ArcCurve(impl.state, id);
}

// Each listed edge of this model takes the new curve, replacing any it had.
void ModelBuilder::Impl::LinkCurve(std::span<const Edge> edges, EntityId curve) {
  // The lambda reads each payload as an EdgeRecord, which is why the edge type is passed along. An
  // edge given first to curve 10 and then to curve 20 ends up naming 20, while the edge list of
  // curve 10 is not touched here.
  ForEachLinked(edges, EntityType::kEdge,
                [&](EntityId edge) { state->entities[edge].payload.Get<detail::EdgeRecord>().curve = curve; });
}

EdgeUse ModelBuilder::AddEdgeUse(Entities context, Edge edge, bool reversed) {
  Impl& impl = Building();
  impl.CheckBelongs(edge, "edge use");
  // Loop and face are left unset at this point; AddLoop fills in the first and AddFace the second.
  detail::EdgeUseRecord record;
  record.edge = edge.GetId();
  // True when the use runs from the edge's end to its start, the same sense in which the mesh step
  // sets it.
  record.reversed = reversed;
  const EntityId id = impl.AppendRecord(EntityType::kEdgeUse, std::move(record));
  impl.AddToContext(context, id);
  return EdgeUse(impl.state, id);
}

Loop ModelBuilder::AddLoop(Entities context, std::span<const EdgeUse> edge_uses) {
  Impl& impl = Building();
  for (const EdgeUse& use : edge_uses) impl.CheckBelongs(use, "loop");
  detail::LoopRecord record;
  record.edge_uses = AllIds(edge_uses);
  const EntityId id = impl.AppendRecord(EntityType::kLoop, std::move(record));
  impl.AddToContext(context, id);
  // Each use learns its loop only now that the loop has an id. A use passed to a second loop would
  // name the later one.
  impl.ForEachLinked(edge_uses, EntityType::kEdgeUse,
                     [&](EntityId use) { impl.state->entities[use].payload.Get<detail::EdgeUseRecord>().loop = id; });
  return Loop(impl.state, id);
}

Face ModelBuilder::AddFace(Entities context, std::span<const Loop> loops, std::optional<Material> material, bool hidden,
                           std::optional<UvTransform> uv_transform) {
  Impl& impl = Building();
  for (const Loop& loop : loops) impl.CheckBelongs(loop, "face");
  if (material) impl.CheckBelongs(*material, "face material");
  detail::FaceRecord record;
  record.loops = AllIds(loops);
  record.attributes.Set(&detail::FaceAttributes::material, IdOf(material));
  record.hidden = hidden;
  record.attributes.Set(&detail::FaceAttributes::uv_transform, uv_transform);
  const EntityId id = impl.AppendRecord(EntityType::kFace, std::move(record));
  impl.AddToContext(context, id);
  detail::RecordStore& store = impl.state->entities;
  // The face id goes down two levels, to the loops and to the edge uses they list. A face with an
  // outer loop of 4 uses and a hole of 3 updates 2 loop records and 7 use records. The uses are
  // read from the stored loops, so the loops must be complete before the face is added.
  impl.ForEachLinked(loops, EntityType::kLoop, [&](EntityId loop_id) {
    auto& loop = store[loop_id].payload.Get<detail::LoopRecord>();
    loop.face = id;
    for (EntityId use : loop.edge_uses) {
      // AddLoop stores the ids of its handles unfiltered, so each is looked up and its type
      // compared before the payload is read as an EdgeUseRecord; an id that fails either test is
      // skipped.
      detail::EntityRecord* record_of_use = store.Find(use);
      if (record_of_use != nullptr && record_of_use->type == EntityType::kEdgeUse) {
        record_of_use->payload.Get<detail::EdgeUseRecord>().face = id;
      }
    }
  });
  return Face(impl.state, id);
}

// Shared by groups and component instances, which use the same ContainerRecord. The type decides
// only the wording of the owner checks and the type the record is stored under.
EntityId ModelBuilder::Impl::AddContainer(EntityType type, const Entities& context, std::string name,
                                          const ComponentDefinition& definition,
                                          const cgmath::Affine3<double>& transformation,
                                          const std::optional<Material>& material, bool hidden) {
  const bool instance = type == EntityType::kComponentInstance;
  CheckBelongs(definition, instance ? "component instance definition" : "group definition");
  if (material) CheckBelongs(*material, instance ? "component instance material" : "group material");
  detail::ContainerRecord record;
  record.name = std::move(name);
  record.definition = definition.GetId();
  record.transformation = transformation;
  record.material = IdOf(material);
  record.hidden = hidden;
  const EntityId id = AppendRecord(type, std::move(record));
  AddToContext(context, id);
  return id;
}

ComponentInstance ModelBuilder::AddComponentInstance(Entities context, std::string name,
                                                     const ComponentDefinition& definition,
                                                     const cgmath::Affine3<double>& transformation,
                                                     std::optional<Material> material, bool hidden) {
  Impl& impl = Building();
  return ComponentInstance(impl.state, impl.AddContainer(EntityType::kComponentInstance, context, std::move(name),
                                                         definition, transformation, material, hidden));
}

Group ModelBuilder::AddGroup(Entities context, std::string name, const ComponentDefinition& definition,
                             const cgmath::Affine3<double>& transformation, std::optional<Material> material,
                             bool hidden) {
  Impl& impl = Building();
  return Group(impl.state, impl.AddContainer(EntityType::kGroup, context, std::move(name), definition, transformation,
                                             material, hidden));
}

Guide ModelBuilder::AddGuide(Entities context, const cgmath::Point3<double>& position,
                             const cgmath::Vector3<double>& direction, bool hidden) {
  Impl& impl = Building();
  detail::GuideRecord record;
  // Position and direction are stored exactly as passed; the direction is not scaled to unit
  // length here.
  record.position = position;
  record.direction = direction;
  record.hidden = hidden;
  const EntityId id = impl.AppendRecord(EntityType::kGuide, std::move(record));
  impl.AddToContext(context, id);
  return Guide(impl.state, id);
}

Text ModelBuilder::AddText(Entities context, std::string text, const cgmath::Point3<double>& point,
                           const cgmath::Vector3<double>& leader, std::optional<cgmath::Point2<double>> screen_position,
                           bool hidden, TextStyle style) {
  Impl& impl = Building();
  detail::TextRecord record;
  record.text = std::move(text);
  record.point = point;
  record.leader = leader;
  // An absent screen position stays absent in the record rather than becoming a default point.
  record.screen_position = screen_position;
  record.hidden = hidden;
  record.style = std::move(style);
  const EntityId id = impl.AppendRecord(EntityType::kText, std::move(record));
  impl.AddToContext(context, id);
  return Text(impl.state, id);
}

LinearDimension ModelBuilder::AddLinearDimension(Entities context, const cgmath::Point3<double>& start,
                                                 const cgmath::Point3<double>& end,
                                                 const cgmath::Vector3<double>& offset, std::string text, bool hidden) {
  Impl& impl = Building();
  detail::DimensionRecord record;
  record.start = start;
  record.end = end;
  // What is stored is the helper's result for this start and end, so the offset read back can
  // differ from the one passed in.
  record.offset = detail::PerpendicularOffset(start, end, offset);
  record.text = std::move(text);
  record.hidden = hidden;
  const EntityId id = impl.AppendRecord(EntityType::kLinearDimension, std::move(record));
  impl.AddToContext(context, id);
  return LinearDimension(impl.state, id);
}

SectionPlane ModelBuilder::AddSectionPlane(Entities context, const cgmath::Point3<double>& point,
                                           const cgmath::Vector3<double>& normal, std::string name, std::string symbol,
                                           bool active, bool hidden) {
  Impl& impl = Building();
  detail::SectionPlaneRecord record;
  record.point = point;
  record.normal = normal;
  record.name = std::move(name);
  record.symbol = std::move(symbol);
  // The flag is set on the new plane alone; this method does not clear it on planes added earlier.
  record.active = active;
  record.hidden = hidden;
  const EntityId id = impl.AppendRecord(EntityType::kSectionPlane, std::move(record));
  impl.AddToContext(context, id);
  return SectionPlane(impl.state, id);
}

std::expected<void, ModelError> ModelBuilder::SetElementLayer(const Entity& element, const Entity& layer) {
  Impl& impl = Building();
  impl.CheckBelongs(element, "layer element");
  impl.CheckBelongs(layer, "element layer");
  // CheckBelongs gives no result to act on here, so ownership is asked again with Belongs to
  // return an error before the element's record is touched.
  if (!impl.Belongs(element) || !impl.Belongs(layer)) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "layer and element must belong to this builder"));
  }
  // A false result means the element's record cannot carry a layer, and the method then returns
  // before the flag below is raised. The flag therefore changes only after a layer was really set.
  if (!detail::SetLayer(impl.Record(element), layer.GetId()))
    return std::unexpected(ModelError(ModelError::kInvalidState, "only drawing elements can be on a layer"));
  // The layer of an edge or a face is among the references a mesh step vouches for.
  impl.geometry_unvouched = true;
  return {};
}

}  // namespace model
