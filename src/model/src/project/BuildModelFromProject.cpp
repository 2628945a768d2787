// Building one drawing context of a model from its table in a project buffer, kind by kind in stored order.
#include "project/detail/BuildModelFromProject.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "builder/detail/BulkContextBuild.h"
#include "foundation/parallel/ParallelFor.h"
#include "project/detail/ProjectTableReaders.h"

namespace model::project {

namespace {

// -1 (also the default of an absent field) means none.
std::optional<model::Material> MaterialAt(const ProjectHandles& handles, int32_t index) {
  // Any value other than -1 is used as an index without a bounds check, and another negative
  // number would wrap to a huge size_t. The index must therefore have been checked against the
  // material list before it gets here.
  if (index == -1) return std::nullopt;
  return handles.materials[static_cast<size_t>(index)];
}

std::optional<model::UvTransform> PlacementOf(const flatbuffers::Vector<double>* values) {
  // An absent placement stays absent instead of becoming an identity matrix. The loop below runs
  // over the size of the placement, not of the stored vector, so the file's vector must hold at
  // least that many values.
  if (values == nullptr) return std::nullopt;
  model::UvTransform placement;
  for (size_t i = 0; i < placement.size(); ++i) placement[i] = values->Get(static_cast<uint32_t>(i));
  return placement;
}

std::string TextOf(const flatbuffers::String* text) {
  return text == nullptr ? std::string() : text->str();
}

// Validation has excluded every layer index the builder would refuse.
void SetLayer(model::ModelBuilder& builder, const ProjectHandles& handles, const model::Entity& element,
              int32_t layer) {
  if (layer == -1) return;
  (void)builder.SetElementLayer(element, handles.layers[static_cast<size_t>(layer)]);
}

// The id of a project-wide handle by file index; -1 means none.
template <typename Handle>
model::detail::OptionalId IdAt(const std::vector<Handle>& handles, int32_t index) {
  // Gives the bare id, as the bulk records hold ids and not handles. The range rule is that of
  // MaterialAt: only -1 is caught here.
  if (index == -1) return std::nullopt;
  return handles[static_cast<size_t>(index)].GetId();
}

// Set by the record callbacks, which read every table anyway, when one of them carries plugin data: most large
// lists carry none, and their second pass is then left out.
class PluginDataSeen {
 public:
  template <typename Table>
  void Note(const Table& table) {
    // The bulk steps may call this from several threads at once, hence the atomic. The flag
    // publishes no other data, so relaxed order is enough, provided Any() is asked only after the
    // bulk step has returned.
    if (table.plugin_data() != nullptr) seen_.store(true, std::memory_order_relaxed);
  }
  bool Any() const { return seen_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> seen_ = false;
};

// The positions of the tables that carry plugin data, ascending: few of millions, looked for on several threads.
template <typename Table>
std::vector<uint32_t> WithPluginData(const flatbuffers::Vector<flatbuffers::Offset<Table>>& tables,
                                     const PluginDataSeen& seen) {
  // This shortcut is right only if Note() has seen each table of the same list beforehand. A
  // record callback that forgets to call it would make the list's plugin data vanish silently.
  if (!seen.Any()) return {};
  std::mutex mutex;
  std::vector<uint32_t> found;
  parallel::ParallelFor(tables.size(), [&](size_t begin, size_t end) {
    // Each range gathers its hits locally and takes the lock at most once, at its end. Ranges
    // without hits, the usual case, never touch the mutex.
    std::vector<uint32_t> here;
    for (size_t i = begin; i < end; ++i) {
      if (tables.Get(static_cast<uint32_t>(i))->plugin_data() != nullptr) here.push_back(static_cast<uint32_t>(i));
    }
    if (here.empty()) return;
    const std::scoped_lock lock(mutex);
    found.insert(found.end(), here.begin(), here.end());
  });
  // Ranges finish in no fixed order: hits 7 and 150 from two ranges may be appended as 150, 7.
  // Sorting restores file order, so the plugin data is applied in the same sequence on every run.
  std::ranges::sort(found);
  return found;
}

// The vertices, edges, loops and faces of a context come by the million: they are created a kind at a time from
// several threads, their ids following from their file indices. Curves and the rest go through the builder's steps.
struct ContextBuild {
  model::ModelBuilder& builder;
  const model::Entities& context;
  ProjectHandles& handles;
  // The ids of file vertex 0 and file edge 0. Both are empty until AddVerticesAndEdges has run, so
  // that step must come before anything that calls VertexId or EdgeId.
  model::EntityId first_vertex;
  model::EntityId first_edge;
  // Scratch list that AddCurves clears and refills for each curve, so that its memory is reused.
  std::vector<model::Edge> curve_edges;

  // Ids of one bulk step are consecutive in file order, so no lookup table is needed: with
  // first_vertex 100, file vertex 5 has id 105. Creating something else in the middle of a bulk
  // step's ids would break this sum.
  model::EntityId VertexId(uint32_t index) const { return model::EntityId(first_vertex.GetValue() + index); }
  model::EntityId EdgeId(uint32_t index) const { return model::EntityId(first_edge.GetValue() + index); }

  void AddVerticesAndEdges(model::detail::BulkContextBuild& bulk, const Entities& entities) {
    const auto& vertices = *entities.vertices();
    // Must be assigned before the edges are added, because their callback turns the stored start
    // and end indices into ids through it.
    first_vertex =
        bulk.AddVertices(vertices.size(), [&](uint64_t i) { return ToPoint(*vertices.Get(static_cast<uint32_t>(i))); });
    const auto& edges = *entities.edges();
    PluginDataSeen plugin_data;
    // first_edge receives its value only when AddEdges returns. The callback may therefore use
    // VertexId but not EdgeId.
    first_edge = bulk.AddEdges(edges.size(), [&](uint64_t i) {
      const Edge& edge = *edges.Get(static_cast<uint32_t>(i));
      plugin_data.Note(edge);
      model::detail::EdgeRecord record;
      record.start = VertexId(edge.start());
      record.end = VertexId(edge.end());
      record.attributes = model::detail::EdgeAttributes{.material = IdAt(handles.materials, edge.material()),
                                                        .layer = IdAt(handles.layers, edge.layer())};
      record.soft = edge.soft();
      record.smooth = edge.smooth();
      record.hidden = edge.hidden();
      return record;
    });
    // Plugin data goes through the builder one element at a time, after the bulk step, when the
    // edges it is attached to exist.
    for (const uint32_t i : WithPluginData(edges, plugin_data))
      ApplyElementPluginData(builder, model::Edge(context.GetState(), EdgeId(i)), edges.Get(i)->plugin_data());
  }

  void AddCurves(const Entities& entities) {
    for (const Curve* curve : *entities.curves()) {
      curve_edges.clear();
      for (const uint32_t edge : *curve->edges()) curve_edges.emplace_back(context.GetState(), EdgeId(edge));
      // A curve that is not an arc has no frame to pass on, so it leaves here before center,
      // normal and x_axis are dereferenced below.
      if (!curve->is_arc()) {
        builder.AddCurve(context, curve_edges);
        continue;
      }
      // Validation requires the frame of an arc; the builder stores the values unchanged.
      builder.AddArcCurve(context, curve_edges, ToPoint(*curve->center()), curve->radius(), ToVector(*curve->normal()),
                          ToVector(*curve->x_axis()), curve->start_angle(), curve->end_angle(), curve->is_circle());
    }
  }

  void AddLoopsAndFaces(model::detail::BulkContextBuild& bulk, const Entities& entities,
                        const LoopPlaces* loop_places) {
    const auto& loops = *entities.loops();
    const auto& faces = *entities.faces();
    // The two sources hold callbacks rather than data: the bulk step pulls each record straight
    // from the file tables when it needs it. They capture locals by reference and must not be kept
    // beyond this call.
    model::detail::BulkLoops loop_source;
    loop_source.count = loops.size();
    loop_source.use_count = [&](uint64_t loop) { return loops.Get(static_cast<uint32_t>(loop))->edge_uses()->size(); };
    loop_source.use_at = [&](uint64_t loop, uint32_t k) {
      const EdgeUse& use = *loops.Get(static_cast<uint32_t>(loop))->edge_uses()->Get(k);
      model::detail::EdgeUseRecord record;
      // Needs first_edge, so the edges must already have been added. The reversed flag is carried
      // over as stored.
      record.edge = EdgeId(use.edge());
      record.reversed = use.reversed();
      return record;
    };
    model::detail::BulkFaces face_source;
    face_source.count = faces.size();
    face_source.loop_count = [&](uint64_t face) { return faces.Get(static_cast<uint32_t>(face))->loops()->size(); };
    // Returns the loop's index in the file's loop list, not an entity id, unlike the edge uses
    // above, which are already turned into ids.
    face_source.loop_at = [&](uint64_t face, uint32_t j) -> uint64_t {
      return faces.Get(static_cast<uint32_t>(face))->loops()->Get(j);
    };
    // The upper 32 bits of a place are the index of the face that owns the loop: 7 * 2^32 + 2
    // gives face 7. Without kept places the callback stays unset. The places are captured by
    // reference and must outlive the bulk step.
    if (loop_places != nullptr) {
      face_source.face_of_loop = [&places = loop_places->places](uint64_t loop) { return places[loop] >> 32; };
    }
    PluginDataSeen plugin_data;
    face_source.face_at = [&](uint64_t i) {
      const Face& face = *faces.Get(static_cast<uint32_t>(i));
      plugin_data.Note(face);
      // The back material and its placement count only for a face without a front material.
      const bool back = face.material() == -1 && face.back_material() != -1;
      model::detail::FaceRecord record;
      // Material and placement are always taken from the same side. Front 2 and back 3 give
      // material 2 with the front placement; front -1 and back 3 give material 3 with the back
      // placement; with both -1 the face has no material but keeps a stored front placement.
      record.attributes = model::detail::FaceAttributes{
          .material = IdAt(handles.materials, back ? face.back_material() : face.material()),
          .layer = IdAt(handles.layers, face.layer()),
          .uv_transform = PlacementOf(back ? face.back_uv_transform() : face.uv_transform())};
      record.hidden = face.hidden();
      return record;
    };
    // Faces follow the same id rule as vertices and edges: the returned first id plus the file
    // index.
    const model::EntityId first_face = bulk.AddLoopsAndFaces(loop_source, face_source);
    for (const uint32_t i : WithPluginData(faces, plugin_data)) {
      ApplyElementPluginData(builder, model::Face(context.GetState(), model::EntityId(first_face.GetValue() + i)),
                             faces.Get(i)->plugin_data());
    }
  }

  void AddAnnotations(const Entities& entities) {
    // These four lists may be absent from the file, so each is tested first. The lists of
    // vertices, edges, curves, loops, faces and containers are dereferenced without a test and
    // must be present.
    if (entities.guides() != nullptr) {
      for (const Guide* guide : *entities.guides()) {
        const model::Guide made =
            builder.AddGuide(context, ToPoint(*guide->position()), ToVector(*guide->direction()), guide->hidden());
        SetLayer(builder, handles, made, guide->layer());
      }
    }
    if (entities.texts() != nullptr) {
      for (const Text* text : *entities.texts()) {
        // Stays empty when the file stores no screen position, which is passed on as such and not
        // as (0, 0).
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
        // Scenes refer to section planes by their position in this list, which runs on across
        // contexts. If two definitions hold 2 and 1 planes, the root's first plane is number 3, so
        // the order in which contexts are built is part of the file's meaning.
        handles.section_planes.push_back(made);
      }
    }
  }

  void AddContainers(const Entities& entities) {
    for (const Container* container : *entities.containers()) {
      const std::optional<model::Material> material = MaterialAt(handles, container->material());
      const cgmath::Affine3<double> transform = ReadTransform(*container->transform());
      // The definition is looked up by file index, so all definition handles must exist before the
      // first context is built, even though their contents may still be empty.
      const model::ComponentDefinition& definition = handles.definitions[container->definition()];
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

model::ContextCapacity ContentCounts(const Entities& entities) {
  // Guides, texts, dimensions and section planes are not counted. Groups and instances share one
  // list in the file and are told apart per container.
  model::ContextCapacity counts;
  counts.vertices = entities.vertices()->size();
  counts.edges = entities.edges()->size();
  counts.curves = entities.curves()->size();
  counts.loops = entities.loops()->size();
  counts.faces = entities.faces()->size();
  for (const Container* container : *entities.containers())
    ++(container->is_group() ? counts.groups : counts.instances);
  return counts;
}

void ApplyElementPluginData(model::ModelBuilder& builder, const model::Entity& element,
                            const flatbuffers::Vector<flatbuffers::Offset<KeyValue>>* entries) {
  // No list means no plugin data. The builder's answer for each entry is dropped, so a refused
  // entry does not stop the build.
  if (entries == nullptr) return;
  for (const KeyValue* entry : *entries)
    (void)builder.SetContainerPluginData(element, entry->key()->str(), entry->value()->str());
}

void BuildModelFromProject(model::ModelBuilder& builder, const model::Entities& context, const Entities& entities,
                           ProjectHandles& handles, const LoopPlaces* loop_places) {
  // The step order matters: vertices and edges set the first ids that curves and loops are
  // computed from. The empty braces are those two ids and the scratch list. The bulk steps and the
  // builder's single steps write to the same context in turn.
  ContextBuild build{builder, context, handles, {}, {}, {}};
  model::detail::BulkContextBuild bulk(builder, context);
  build.AddVerticesAndEdges(bulk, entities);
  build.AddCurves(entities);
  build.AddLoopsAndFaces(bulk, entities, loop_places);
  build.AddAnnotations(entities);
  build.AddContainers(entities);
}

}  // namespace model::project
