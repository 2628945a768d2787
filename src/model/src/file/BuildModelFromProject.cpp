// Building one drawing context of a model from its table in a project buffer, kind by kind in stored order.
#include "file/detail/BuildModelFromProject.h"

#include <optional>
#include <string>

#include "core/detail/LargePages.h"
#include "file/detail/ProjectTableReaders.h"

namespace project {

namespace {

// -1 (also the default of an absent field) means none.
std::optional<model::Material> MaterialAt(const ProjectHandles& handles, int32_t index) {
  // Absence is spelled -1 and nothing else: any other negative index would turn into a huge size_t
  // in the cast below, and the upper bound is not tested here either. Indices must therefore be
  // known to fit the material list before this is called.
  if (index == -1) return std::nullopt;
  return handles.materials[static_cast<size_t>(index)];
}

// Yields no placement for an absent vector. Otherwise it copies as many values as a UvTransform
// holds, so the stored vector must have at least that many; the loop is bounded by the target and
// not by the vector.
std::optional<model::UvTransform> PlacementOf(const flatbuffers::Vector<double>* values) {
  if (values == nullptr) return std::nullopt;
  model::UvTransform placement;
  for (size_t i = 0; i < placement.size(); ++i) placement[i] = values->Get(static_cast<uint32_t>(i));
  return placement;
}

// An absent string reads as an empty one. ProjectEncoder relies on the same equivalence when it
// leaves out the empty name or symbol of a section plane.
std::string TextOf(const flatbuffers::String* text) {
  return text == nullptr ? std::string() : text->str();
}

// Validation has excluded every layer index the builder would refuse.
void SetLayer(model::ModelBuilder& builder, const ProjectHandles& handles, const model::Entity& element,
              int32_t layer) {
  // Without a layer index the builder is not called, so the element keeps whatever layer it was
  // created with.
  if (layer == -1) return;
  (void)builder.SetElementLayer(element, handles.layers[static_cast<size_t>(layer)]);
}

// Scratch lists reused from item to item, and the ids of the context's own vertices, edges and loops by file
// index. Ids rather than handles: a million faces make millions of them, and a handle is four times the size.
struct ContextBuild {
  // The builder, context and handles are held by reference and must outlive this object. The
  // handles are not const because AddAnnotations appends to them.
  model::ModelBuilder& builder;
  const model::Entities& context;
  ProjectHandles& handles;
  // Position i in each of these three lists belongs to item i of the matching file table. Every
  // item must therefore push exactly one id, in file order; skipping one would shift all later
  // references.
  std::vector<model::EntityId> vertices;
  std::vector<model::EntityId> edges;
  std::vector<model::EntityId> loops;
  // The three scratch lists are emptied at the start of each item that uses them, which keeps
  // their capacity for the next one.
  std::vector<model::Edge> curve_edges;
  std::vector<model::EdgeUse> edge_uses;
  std::vector<model::Loop> face_loops;

  // Rebuilds a typed handle from a stored id and the state of the context. The index is used
  // unchecked, so the list must already be filled up to it, and the caller must pair Kind with the
  // right list.
  template <typename Kind>
  Kind HandleAt(const std::vector<model::EntityId>& ids, uint32_t index) const {
    return Kind(context.GetState(), ids[index]);
  }

  void AddEdges(const Entities& entities) {
    // Looks up both end vertices by file index, so all vertices must have been added. The id
    // pushed for each edge is what AddCurves and AddLoops find later.
    for (const Edge* edge : *entities.edges()) {
      const model::Edge made = builder.AddEdge(
          context, HandleAt<model::Vertex>(vertices, edge->start()), HandleAt<model::Vertex>(vertices, edge->end()),
          MaterialAt(handles, edge->material()), edge->soft(), edge->smooth(), edge->hidden());
      edges.push_back(made.GetId());
      ApplyElementPluginData(builder, made, edge->plugin_data());
      SetLayer(builder, handles, made, edge->layer());
    }
  }

  void AddCurves(const Entities& entities) {
    for (const Curve* curve : *entities.curves()) {
      curve_edges.clear();
      for (const uint32_t edge : *curve->edges()) curve_edges.push_back(HandleAt<model::Edge>(edges, edge));
      // A plain curve has to leave the loop body here: its frame fields may be absent, and the arc
      // call below dereferences center, normal and x_axis.
      if (!curve->is_arc()) {
        builder.AddCurve(context, curve_edges);
        continue;
      }
      // Validation requires the frame of an arc; the builder stores the values unchanged.
      builder.AddArcCurve(context, curve_edges, ToPoint(*curve->center()), curve->radius(), ToVector(*curve->normal()),
                          ToVector(*curve->x_axis()), curve->start_angle(), curve->end_angle(), curve->is_circle());
    }
  }

  void AddLoops(const Entities& entities) {
    for (const Loop* loop : *entities.loops()) {
      // A loop keeps its uses in stored order, each with its own direction flag. Uses of edges 4
      // and 7, the second reversed, become edges[4] forward and edges[7] reversed. The edge uses
      // are made first because AddLoop takes their handles.
      edge_uses.clear();
      for (const EdgeUse* use : *loop->edge_uses())
        edge_uses.push_back(builder.AddEdgeUse(context, HandleAt<model::Edge>(edges, use->edge()), use->reversed()));
      loops.push_back(builder.AddLoop(context, edge_uses).GetId());
    }
  }

  void AddFaces(const Entities& entities) {
    for (const Face* face : *entities.faces()) {
      face_loops.clear();
      for (const uint32_t loop : *face->loops()) face_loops.push_back(HandleAt<model::Loop>(loops, loop));
      // The back material and its placement count only for a face without a front material.
      const bool back = face->material() == -1 && face->back_material() != -1;
      // Material and placement follow the same choice, so a placement is never paired with the
      // other side's material. With material -1 and back_material 3, the face gets material 3 and
      // back_uv_transform; with material 2 and back_material 3, it gets 2 and uv_transform, and
      // the 3 is ignored. With both at -1 it has no material but still takes uv_transform.
      const model::Face made =
          builder.AddFace(context, face_loops, MaterialAt(handles, back ? face->back_material() : face->material()),
                          face->hidden(), PlacementOf(back ? face->back_uv_transform() : face->uv_transform()));
      ApplyElementPluginData(builder, made, face->plugin_data());
      SetLayer(builder, handles, made, face->layer());
    }
  }

  void AddAnnotations(const Entities& entities) {
    // Each of the four annotation lists may be absent from the file, which reads as a null
    // pointer, so each is tested before it is walked.
    if (entities.guides() != nullptr) {
      for (const Guide* guide : *entities.guides()) {
        const model::Guide made =
            builder.AddGuide(context, ToPoint(*guide->position()), ToVector(*guide->direction()), guide->hidden());
        SetLayer(builder, handles, made, guide->layer());
      }
    }
    if (entities.texts() != nullptr) {
      for (const Text* text : *entities.texts()) {
        // Stays empty when the file has no screen position, which keeps that case distinct from a
        // position at (0, 0).
        std::optional<cgmath::Point2<double>> screen;
        if (const ScreenPosition* position = text->screen_position(); position != nullptr)
          screen = cgmath::Point2<double>{position->x(), position->y()};
        const model::Text made =
            builder.AddText(context, text->text()->str(), ToPoint(*text->point()), ToVector(*text->leader()), screen,
                            text->hidden(), ReadTextStyle(*text));
        SetLayer(builder, handles, made, text->layer());
      }
    }
    if (entities.dimensions() != nullptr) {
      for (const Dimension* dimension : *entities.dimensions()) {
        const model::LinearDimension made =
            builder.AddLinearDimension(context, ToPoint(*dimension->start()), ToPoint(*dimension->end()),
                                       ToVector(*dimension->offset()), TextOf(dimension->text()), dimension->hidden());
        SetLayer(builder, handles, made, dimension->layer());
      }
    }
    if (entities.section_planes() != nullptr) {
      for (const SectionPlane* plane : *entities.section_planes()) {
        const model::SectionPlane made =
            builder.AddSectionPlane(context, ToPoint(*plane->point()), ToVector(*plane->normal()),
                                    TextOf(plane->name()), TextOf(plane->symbol()), plane->active(), plane->hidden());
        SetLayer(builder, handles, made, plane->layer());
        // Recorded in file order. The list belongs to the handles and not to this build, so it
        // keeps growing over all contexts built with the same handles.
        handles.section_planes.push_back(made);
      }
    }
  }

  void AddContainers(const Entities& entities) {
    for (const Container* container : *entities.containers()) {
      const std::optional<model::Material> material = MaterialAt(handles, container->material());
      const cgmath::Affine3<double> transform = ReadTransform(*container->transform());
      // The definition is taken by index with no check here, so the handles must already hold
      // every definition that a container of this context names.
      const model::ComponentDefinition& definition = handles.definitions[container->definition()];
      // Groups and component instances share one table and differ in this flag alone; both place a
      // definition with a transform, a material and a hidden flag.
      if (container->is_group()) {
        const model::Group made =
            builder.AddGroup(context, container->name()->str(), definition, transform, material, container->hidden());
        ApplyElementPluginData(builder, made, container->plugin_data());
        SetLayer(builder, handles, made, container->layer());
      } else {
        const model::ComponentInstance made = builder.AddComponentInstance(
            context, container->name()->str(), definition, transform, material, container->hidden());
        ApplyElementPluginData(builder, made, container->plugin_data());
        SetLayer(builder, handles, made, container->layer());
      }
    }
  }
};

}  // namespace

// Most counts are table sizes. Edge uses are summed over the loops, so loops of 4 and 3 uses count
// 7, and containers are split into groups and instances by their flag. Annotations are not
// counted. Every table read here must be present, even if empty.
model::ContextCapacity ContentCounts(const Entities& entities) {
  model::ContextCapacity counts;
  counts.vertices = entities.vertices()->size();
  counts.edges = entities.edges()->size();
  counts.curves = entities.curves()->size();
  counts.loops = entities.loops()->size();
  counts.faces = entities.faces()->size();
  for (const Loop* loop : *entities.loops()) counts.edge_uses += loop->edge_uses()->size();
  // The conditional picks one of the two counters itself, not a copy of it, so the increment lands
  // in the counts.
  for (const Container* container : *entities.containers())
    ++(container->is_group() ? counts.groups : counts.instances);
  return counts;
}

void ApplyElementPluginData(model::ModelBuilder& builder, const model::Entity& element,
                            const flatbuffers::Vector<flatbuffers::Offset<KeyValue>>* entries) {
  // An absent list means no plugin data. The entries are applied in stored order, and the result
  // of each call is dropped, so a returned refusal does not stop those after it.
  if (entries == nullptr) return;
  for (const KeyValue* entry : *entries)
    (void)builder.SetContainerPluginData(element, entry->key()->str(), entry->value()->str());
}

void BuildModelFromProject(model::ModelBuilder& builder, const model::Entities& context, const Entities& entities,
                           ProjectHandles& handles) {
  // The six empty lists are the id lists and the scratch lists; the ids live only as long as this
  // one build.
  ContextBuild build{builder, context, handles, {}, {}, {}, {}, {}, {}};
  model::detail::ReserveInLargePages(build.vertices, entities.vertices()->size());
  model::detail::ReserveInLargePages(build.edges, entities.edges()->size());
  model::detail::ReserveInLargePages(build.loops, entities.loops()->size());
  for (const Vec3* vertex : *entities.vertices())
    build.vertices.push_back(builder.AddVertex(context, ToPoint(*vertex)).GetId());
  // The order is fixed by the references: edges look up vertices, curves and loops look up edges,
  // and faces look up loops. Running a step before the one it refers to would index a list that is
  // still empty.
  build.AddEdges(entities);
  build.AddCurves(entities);
  build.AddLoops(entities);
  build.AddFaces(entities);
  build.AddAnnotations(entities);
  build.AddContainers(entities);
}

}  // namespace project
