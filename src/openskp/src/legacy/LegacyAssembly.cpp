// Drawing contexts assembled from the records of the slot table.
#include "legacy/detail/LegacyAssembly.h"

#include <string>
#include <utility>

#include "records/detail/AttributeText.h"

namespace openskp {
namespace {

// Null covers two cases: a slot the table doesn't hold, and an entry without an object.
const V* RecordAt(const SlotTable& slots, uint64_t slot) {
  const SlotEntry* found = slots.find(slot);
  return found ? found->object : nullptr;
}

// A wrong slot can name a record of another sort, whose point would be meaningless, so a mismatch
// in kind is treated like a missing record.
const V* RecordOfKind(const SlotTable& slots, std::optional<uint64_t> slot, std::string_view kind) {
  if (!slot) return nullptr;
  const V* record = RecordAt(slots, *slot);
  return record && record->kind == kind ? record : nullptr;
}

// Slot 0 stands for no layer and gives an empty id; slot 12 gives "12".
std::string LayerId(uint32_t layer) {
  return layer == 0 ? std::string() : std::to_string(layer);
}

// Slot 0 means no material, which is kept apart from a real id by the empty optional.
std::optional<int64_t> MaterialId(uint32_t material) {
  if (material == 0) return std::nullopt;
  return static_cast<int64_t>(material);
}

// Besides returning the face, this files the edges its loops use in the geometry; the loops then
// refer to them by slot number.
RawFace BuildFace(GeometryBuilder& geometry, const V& f, const SlotTable& slots) {
  RawFace face;
  if (f.plane) face.normal = {(*f.plane)[0], (*f.plane)[1], (*f.plane)[2]};
  face.front_material_id = MaterialId(f.material);
  face.back_material_id = MaterialId(f.back_material);
  face.hidden = f.element_flag2 != 0;
  face.flag_bit5 = f.element_flag7;
  face.flag_bit1 = f.element_flag3;
  face.flag_bit2 = f.element_flag4;
  face.attributes = collect_attribute_dictionaries(f.attributes_ref, slots);
  face.layer = LayerId(f.layer);
  for (const auto& loop : f.loops) {
    // Added before any edge is looked up, so a loop whose edges are all missing still holds its
    // place in the order of f.loops.
    std::vector<RawEdgeUse>& uses = face.loops.emplace_back();
    for (const auto& use : loop->edge_uses) {
      const V* edge = RecordAt(slots, use->edge);
      // An edge use without a record is dropped and the rest of the loop keeps its order.
      if (!edge) continue;
      const auto id = static_cast<int64_t>(use->edge);
      // An edge may be reachable only through a face and not be in the entity list, so it is filed
      // here as well. One shared by two faces is filed by the first; the second call returns at
      // once.
      register_legacy_edge(geometry, id, *edge, slots);
      uses.push_back({.edge_id = id, .direction = use->reversed ? -1 : 1});
    }
  }
  if (!f.attributes_ref) return face;
  if (const V* container = RecordAt(slots, *f.attributes_ref)) {
    for (const ArchiveObject& member : container->detail().entities) {
      // Texture coordinates sit among the dictionaries of the attribute container, which is why
      // this second pass over it is needed.
      if (!member.object || member.object->kind != "ftc") continue;
      const VDetail& coords = std::as_const(*member.object).detail();
      // The nine values are what FaceTextureCoords stores. The size test keeps the copy within the
      // matrix and leaves the optional empty otherwise; if a face has several such records, the
      // last one wins.
      if (coords.front_uv.size() == 9) std::ranges::copy(coords.front_uv, face.front_texture_matrix.emplace().begin());
      if (coords.back_uv.size() == 9) std::ranges::copy(coords.back_uv, face.back_texture_matrix.emplace().begin());
    }
  }
  return face;
}

RawText BuildText(const V& t, const SlotTable& slots) {
  const LegacyText* legacy = t.detail().legacy_text.get();
  RawText text = legacy ? legacy->text : RawText{};
  // A stored anchor wins. Only when there is none does the attached vertex supply the point, and
  // the anchor stays empty if that slot holds no vertex.
  if (!text.anchor_point && legacy) {
    if (const V* vertex = RecordOfKind(slots, legacy->attached, "vertex")) text.anchor_point = vertex->point;
  }
  text.layer = LayerId(t.layer);
  text.label = t.detail().content;
  text.entity_id = static_cast<int64_t>(t.persistent_id);
  text.hidden = t.element_flag2 != 0;
  return text;
}

RawInstance BuildInstance(const V& r, const SlotTable& slots) {
  RawInstance instance;
  // A persistent id of 0 leaves entity_id at its default, whereas texts, dimensions and section
  // planes pass the 0 on.
  if (r.persistent_id != 0) instance.entity_id = static_cast<int64_t>(r.persistent_id);
  instance.flag_bit5 = r.element_flag7;
  instance.flag_bit1 = r.element_flag3;
  instance.flag_bit2 = r.element_flag4;
  // An image names its definition by guid and an instance carries a name; each field is filled
  // only for its own kind.
  if (r.kind == "image") instance.definition_guid = r.detail().guid;
  if (r.kind == "instance") instance.name = r.detail().name;
  instance.definition_id = static_cast<int64_t>(r.detail().definition);
  instance.transform = r.detail().transform;
  instance.material_id = MaterialId(r.material);
  instance.layer = LayerId(r.layer);
  instance.hidden = r.element_flag2 != 0;
  if (r.kind == "instance") {
    instance.attributes = collect_attribute_dictionaries(r.attributes_ref, slots);
    // This dictionary is handed on twice: unchanged among the attributes, and once more converted
    // to text.
    if (const auto dynamic = instance.attributes.find("dynamic_attributes"); dynamic != instance.attributes.end()) {
      instance.dynamic_attributes = attributes_to_text(dynamic->second);
    }
  }
  return instance;
}

RawDefinitionDimension BuildDimension(const V& d, const SlotTable& slots) {
  const LegacyDimension* legacy = d.detail().legacy_dimension.get();
  RawDefinitionDimension dimension = legacy ? legacy->dimension : RawDefinitionDimension{};
  if (legacy) {
    // Start and end are settled separately, so a dimension can have one stored point and take the
    // other from its vertex. A stored point is not overwritten.
    if (const V* vertex = RecordOfKind(slots, legacy->start_attached, "vertex"); vertex && !dimension.start) {
      dimension.start = vertex->point;
    }
    if (const V* vertex = RecordOfKind(slots, legacy->end_attached, "vertex"); vertex && !dimension.end) {
      dimension.end = vertex->point;
    }
  }
  dimension.layer = LayerId(d.layer);
  dimension.text = d.detail().content;
  dimension.hidden = d.element_flag2 != 0;
  dimension.entity_id = static_cast<int64_t>(d.persistent_id);
  return dimension;
}

RawSectionPlane BuildSectionPlane(const V& s) {
  // Without a plane record the normal points up the z axis and the distance keeps its default.
  RawSectionPlane plane{.normal = {0.0, 0.0, 1.0}};
  if (s.plane) {
    plane.normal = {(*s.plane)[0], (*s.plane)[1], (*s.plane)[2]};
    // The fourth number is the distance: the plane {0, 1, 0, 5} gives the normal (0, 1, 0) and the
    // distance 5.
    plane.distance = (*s.plane)[3];
  }
  plane.layer = LayerId(s.layer);
  plane.name = s.detail().name;
  plane.symbol = s.detail().extra_name;
  plane.entity_id = static_cast<int64_t>(s.persistent_id);
  plane.hidden = s.element_flag2 != 0;
  return plane;
}

}  // namespace

// A missing container, or a slot without a record, gives an empty result and no error, so callers
// need no check of their own.
AttributeDictionaries collect_attribute_dictionaries(std::optional<uint64_t> container, const SlotTable& slots) {
  AttributeDictionaries dictionaries;
  if (!container) return dictionaries;
  const V* record = RecordAt(slots, *container);
  if (!record) return dictionaries;
  for (const ArchiveObject& member : record->detail().entities) {
    // The list can hold null members and texture coordinates as well; a dictionary without a name
    // has no key to be filed under.
    if (!member.object || member.object->kind != "dict" || member.object->detail().name.empty()) continue;
    // Of two dictionaries with the same name the later replaces the earlier whole; their entries
    // aren't merged.
    dictionaries[member.object->detail().name] = member.object->detail().dictionary;
  }
  return dictionaries;
}

// Can be called repeatedly for one edge, from the entity list and from each face that uses it;
// only the first call files anything.
void register_legacy_edge(GeometryBuilder& geometry, int64_t id, const V& edge, const SlotTable& slots) {
  // Claims the id before the rest is worked out. The iterator is used again further down, so
  // nothing in between may insert into geometry.edges.
  const auto [filed, added] = geometry.edges.try_emplace(id);
  if (!added) return;
  for (const uint64_t end : {edge.start_vertex, edge.end_vertex}) {
    // An end that isn't a vertex record gets no coordinates, though the edge below still carries
    // its id.
    if (const V* vertex = RecordOfKind(slots, end, "vertex")) {
      geometry.vertices[static_cast<int64_t>(end)] = vertex->point;
      geometry.entity_ids[static_cast<int64_t>(end)] = static_cast<int64_t>(vertex->persistent_id);
    }
  }
  filed->second = {.start_vertex_id = static_cast<int64_t>(edge.start_vertex),
                   .has_start = true,
                   .end_vertex_id = static_cast<int64_t>(edge.end_vertex),
                   .has_end = true};
  geometry.entity_ids[id] = static_cast<int64_t>(edge.persistent_id);
  // The six element flags become bits 0 to 5 in order: flag3 and flag5 alone give 2 + 8 = 10.
  int32_t flags = 0;
  if (edge.element_flag2 != 0) flags |= 1 << 0;
  if (edge.element_flag3) flags |= 1 << 1;
  if (edge.element_flag4) flags |= 1 << 2;
  if (edge.element_flag5 != 0) flags |= 1 << 3;
  if (edge.element_flag6 != 0) flags |= 1 << 4;
  if (edge.element_flag7) flags |= 1 << 5;
  // The assembly reads a missing entry as this one; most edges carry it and no attributes, and file none.
  if (flags != kUnflaggedEdgeFlags) geometry.edge_flags[id] = flags;
  // An edge without dictionaries gets no entry, so that a lookup miss means no attributes.
  if (AttributeDictionaries attributes = collect_attribute_dictionaries(edge.attributes_ref, slots);
      !attributes.empty())
    geometry.edge_attributes[id] = std::move(attributes);
  if (!edge.curve) return;
  const auto curve = static_cast<int64_t>(*edge.curve);
  geometry.edge_curves[id] = curve;
  if (const V* record = RecordAt(slots, *edge.curve)) {
    geometry.entity_ids[curve] = static_cast<int64_t>(record->persistent_id);
  }
  // The curve's slot is the key, so edges on the same arc share one entry. A plain curve gets its
  // id but no arc data.
  if (edge.curve_object && edge.curve_object->kind == "arccurve")
    geometry.arc_curves[curve] = edge.curve_object->detail().arc;
}

// Sorts the top-level entities by the kind their body reader set. A kind not listed below leaves
// only its persistent id behind, and null entries leave nothing.
void assemble_legacy_geometry(GeometryBuilder& geometry, std::span<const ArchiveObject> entities,
                              const SlotTable& slots) {
  for (const ArchiveObject& entry : entities) {
    if (!entry.object) continue;
    const V& record = *entry.object;
    const auto id = static_cast<int64_t>(entry.slot);
    geometry.entity_ids[id] = static_cast<int64_t>(record.persistent_id);
    const std::string_view kind = record.kind;
    if (kind == "edge") {
      register_legacy_edge(geometry, id, record, slots);
    } else if (kind == "face") {
      // Edges may come before or after the faces that use them, since whichever is met first files
      // the edge.
      geometry.faces[id] = BuildFace(geometry, record, slots);
    } else if (kind == "text") {
      geometry.texts.push_back(BuildText(record, slots));
    } else if (kind == "instance" || kind == "image") {
      geometry.instances.push_back(BuildInstance(record, slots));
    } else if (kind == "arccurve") {
      // Uses the same key as register_legacy_edge, so an arc listed here and also used by an edge
      // still has one entry.
      geometry.arc_curves[id] = record.detail().arc;
    } else if (kind == "dimension") {
      geometry.dimensions.push_back(BuildDimension(record, slots));
    } else if (kind == "sectionplane") {
      geometry.section_planes.push_back(BuildSectionPlane(record));
    } else if (kind == "constructionline") {
      geometry.guide_lines.push_back({.origin = record.point,
                                      .direction = record.detail().direction,
                                      .start = record.detail().start_point,
                                      .end = record.detail().end_point,
                                      .layer = LayerId(record.layer),
                                      .hidden = record.element_flag2 != 0,
                                      .entity_id = static_cast<int64_t>(record.persistent_id)});
    } else if (kind == "constructionpoint") {
      geometry.guide_points.push_back({.position = record.point,
                                       .layer = LayerId(record.layer),
                                       .hidden = record.element_flag2 != 0,
                                       .entity_id = static_cast<int64_t>(record.persistent_id)});
    }
  }
}

}  // namespace openskp
