// Classifying record changes into change categories, and payload equality.
#include "core/detail/ChangeClassification.h"

#include "core/detail/ModelState.h"

namespace model::detail {
namespace {

// Compares two states of an entity record, either for plain equality or to say which change
// categories the difference falls under. Classification first decides whether the record kept its
// type, payload kind and deleted flag: if so the payloads are compared field by field, otherwise
// the categories follow from the type alone. List membership changes are mapped separately,
// falling back on the same per-type table for the elements list. Nothing here keeps state or
// modifies the model.
constexpr ChangeCategory kGeometry = ChangeCategory::kGeometry;
constexpr ChangeCategory kContents = ChangeCategory::kContents;
constexpr ChangeCategory kAppearance = ChangeCategory::kAppearance;
constexpr ChangeCategory kTopology = ChangeCategory::kTopology;
constexpr ChangeCategory kVisibility = ChangeCategory::kVisibility;
constexpr ChangeCategory kMetadata = ChangeCategory::kMetadata;

// A null pointer and an empty container count as the same "no data", so gaining an empty container
// is not a change. Only when both hold entries are they compared, by pointer first to spare the
// deep comparison.
bool SharedPluginDataEqual(const SharedPluginData& a, const SharedPluginData& b) {
  const bool a_empty = a == nullptr || a->empty();
  const bool b_empty = b == nullptr || b->empty();
  if (a_empty || b_empty) return a_empty == b_empty;
  return a == b || *a == *b;
}

// Equal pointers settle it without touching the contents; two separate copies with equal contents
// also match. Null equals only null here, unlike an empty image.
template <typename T>
bool SharedImageEqual(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return *a == *b;
}

// Both records must have their attributes set, since these are dereferenced unchecked. Attributes
// are compared by value, so records pointing to separate but equal attributes are equal.
bool EdgesEqual(const EdgeRecord& a, const EdgeRecord& b) {
  const EdgeAttributes& x = *a.attributes;
  const EdgeAttributes& y = *b.attributes;
  return a.start == b.start && a.end == b.end && x.material == y.material && a.curve == b.curve && a.soft == b.soft &&
         a.smooth == b.smooth && a.hidden == b.hidden && SharedPluginDataEqual(x.plugin_data, y.plugin_data) &&
         x.layer == y.layer;
}

bool FacesEqual(const FaceRecord& a, const FaceRecord& b) {
  const FaceAttributes& x = *a.attributes;
  const FaceAttributes& y = *b.attributes;
  return a.loops == b.loops && x.material == y.material && a.hidden == b.hidden && x.uv_transform == y.uv_transform &&
         SharedPluginDataEqual(x.plugin_data, y.plugin_data) && x.layer == y.layer;
}

// The cheaper fields and the texture come first, so the maps are compared only once everything
// else matches.
bool MaterialsEqual(const MaterialRecord& a, const MaterialRecord& b) {
  if (!(a.name == b.name && a.color == b.color && a.plugin_data == b.plugin_data && a.metallic == b.metallic &&
        a.roughness == b.roughness && SharedImageEqual(a.texture, b.texture))) {
    return false;
  }
  for (size_t i = 0; i < a.maps.size(); ++i) {
    if (!SharedImageEqual(a.maps[i], b.maps[i])) return false;
  }
  return true;
}

// The categories of a record whose deleted flag, type or payload kind changed, or that was created.
ChangeCategory TypeCategories(EntityType type) {
  switch (type) {
    case EntityType::kComponentDefinition:
    case EntityType::kMaterial:
    case EntityType::kLayer:
      return kMetadata;
    case EntityType::kComponentInstance:
    case EntityType::kGroup:
      return kContents | kTopology;
    case EntityType::kGuide:
    case EntityType::kText:
    case EntityType::kLinearDimension:
      return kGeometry;
    case EntityType::kSectionPlane:
      return kContents;
    default:
      return kGeometry | kTopology;
  }
}

// An edit that changed none of the fields that carry a category is still a geometry change.
ChangeCategory OrGeometry(ChangeCategory categories) {
  return HasAny(categories) ? categories : kGeometry;
}

// Both payloads must hold the same kind: the kind is tested on `before` only, and `current` is
// then read as that kind. Categories accumulate, so hiding and renaming a group in one step gives
// kVisibility | kMetadata.
ChangeCategory SameKindCategories(const EntityPayload& before, const EntityPayload& current) {
  if (const auto* a = before.GetIf<EdgeRecord>()) {
    const auto& b = current.Get<EdgeRecord>();
    ChangeCategory c = ChangeCategory::kNone;
    const EdgeAttributes& x = *a->attributes;
    const EdgeAttributes& y = *b.attributes;
    if (a->start != b.start || a->end != b.end || a->curve != b.curve) c |= kGeometry;
    if (x.material != y.material) c |= kAppearance;
    if (a->soft != b.soft || a->smooth != b.smooth || a->hidden != b.hidden || x.layer != y.layer) c |= kVisibility;
    if (!SharedPluginDataEqual(x.plugin_data, y.plugin_data)) c |= kMetadata;
    // For example, plugin data going from null to empty adds nothing above, so the edge is
    // reported as kGeometry rather than as no change.
    return OrGeometry(c);
  }
  if (const auto* a = before.GetIf<FaceRecord>()) {
    const auto& b = current.Get<FaceRecord>();
    ChangeCategory c = ChangeCategory::kNone;
    const FaceAttributes& x = *a->attributes;
    const FaceAttributes& y = *b.attributes;
    if (a->loops != b.loops) c |= kGeometry;
    if (x.material != y.material || x.uv_transform != y.uv_transform) c |= kAppearance;
    if (a->hidden != b.hidden || x.layer != y.layer) c |= kVisibility;
    if (!SharedPluginDataEqual(x.plugin_data, y.plugin_data)) c |= kMetadata;
    return OrGeometry(c);
  }
  if (const auto* a = before.GetIf<ContainerRecord>()) {
    const auto& b = current.Get<ContainerRecord>();
    ChangeCategory c = ChangeCategory::kNone;
    if (a->definition != b.definition || a->transformation != b.transformation) c |= kContents | kTopology;
    if (a->material != b.material) c |= kAppearance;
    if (a->hidden != b.hidden || a->layer != b.layer) c |= kVisibility;
    if (a->name != b.name || a->plugin_data != b.plugin_data) c |= kMetadata;
    return OrGeometry(c);
  }
  // kMetadata is given whichever field differs; a changed facing_camera adds kTopology and
  // kContents.
  if (const auto* a = before.GetIf<ComponentDefinitionRecord>()) {
    return a->facing_camera == current.Get<ComponentDefinitionRecord>().facing_camera
               ? kMetadata
               : kMetadata | kTopology | kContents;
  }
  if (before.Holds<VertexRecord>()) return kGeometry | kTopology;
  if (before.Holds<SectionPlaneRecord>()) return kContents;
  if (before.Holds<MaterialRecord>() || before.Holds<LayerRecord>()) return kMetadata;
  return kGeometry;
}

}  // namespace

// Edges, faces and materials are handled apart because they hold shared pointers, which a
// defaulted comparison would compare by address, making equal copies look different.
bool PayloadsEqual(const EntityPayload& a, const EntityPayload& b) {
  if (a.index() != b.index()) return false;
  if (const auto* edge = a.GetIf<EdgeRecord>()) return EdgesEqual(*edge, b.Get<EdgeRecord>());
  if (const auto* face = a.GetIf<FaceRecord>()) return FacesEqual(*face, b.Get<FaceRecord>());
  if (const auto* material = a.GetIf<MaterialRecord>()) {
    return MaterialsEqual(*material, b.Get<MaterialRecord>());
  }
  // Every other kind holds plain values only; their defaulted comparison is field by field.
  return a == b;
}

ChangeClassification ClassifyChange(const ModelState& state, EntityId id, const std::optional<EntityRecord>& before,
                                    const EntityRecord& current) {
  ChangeClassification result;
  // Testing `before` first keeps a created record from being dereferenced. The payload index must
  // match as well as the type, because SameKindCategories reads both payloads as one kind.
  const bool same_kind = before && before->deleted == current.deleted && before->type == current.type &&
                         before->payload.index() == current.payload.index();
  if (same_kind) {
    result.categories = SameKindCategories(before->payload, current.payload);
  } else {
    result.categories = TypeCategories(current.type);
    // A record that changed type affects what both types affect: a group turned into a material
    // gives kContents | kTopology | kMetadata.
    if (before) result.categories |= TypeCategories(before->type);
  }
  switch (current.type) {
    case EntityType::kMaterial:
    case EntityType::kLayer:
      break;
    case EntityType::kComponentDefinition:
      // A definition names its own context, taken only when its fields were edited; one created,
      // deleted or restored leaves the result's context as it was initialised.
      if (const auto* definition = current.payload.GetIf<ComponentDefinitionRecord>(); same_kind && definition) {
        result.context = definition->context;
      }
      break;
    default:
      result.context = state.FindOwnerContext(id);
      break;
  }
  return result;
}

// `type` matters only for the elements list, which mixes kinds: a section plane there gives
// kContents, a group kContents | kTopology. For the other lists the list alone decides.
ChangeCategory MembershipCategories(ListNumber list, EntityType type) {
  switch (list) {
    case ListNumber::kElements:
      return TypeCategories(type);
    case ListNumber::kGuides:
    case ListNumber::kAnnotations:
      return kGeometry;
    case ListNumber::kInstances:
    case ListNumber::kGroups:
      return kContents | kTopology;
    case ListNumber::kDefinitions:
    case ListNumber::kMaterials:
    case ListNumber::kLayers:
      return kMetadata;
    default:
      return kGeometry | kTopology;
  }
}

}  // namespace model::detail
