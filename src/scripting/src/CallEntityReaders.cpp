// The typed entity readers: a live entity of the leased model whose type the native can work on.
#include <initializer_list>
#include <string>

#include "scripting/Call.h"
#include "scripting/ScriptException.h"

namespace scripting {
namespace {

// The live entity at `index` when it has one of `types`.
model::Entity ReadOfType(const Call& call, size_t index, std::initializer_list<model::EntityType> types) {
  // Read before the type is compared, so whatever GetEntity throws reaches the script ahead of the
  // type error below.
  const model::Entity entity = call.GetEntity(index);
  for (const model::EntityType type : types) {
    // Types are compared for equality, with no notion of one being a kind of another: an arc curve
    // passes only where kArcCurve is itself listed.
    if (entity.GetType() == type) return entity;
  }
  throw ScriptException(ScriptException::kTypeError, "Entity has the wrong type for this operation");
}

// Makes the typed handle from the checked entity's state and id. Nothing ties Handle to `type` at
// compile time, so each caller must name a matching pair; a wrong pair would still build and wrap
// an entity of another type.
template <typename Handle>
Handle ReadTyped(const Call& call, size_t index, model::EntityType type) {
  const model::Entity entity = ReadOfType(call, index, {type});
  return Handle(entity.GetState(), entity.GetId());
}

}  // namespace

model::Vertex Call::GetVertex(size_t index) const {
  return ReadTyped<model::Vertex>(*this, index, model::EntityType::kVertex);
}

model::Edge Call::GetEdge(size_t index) const {
  return ReadTyped<model::Edge>(*this, index, model::EntityType::kEdge);
}

// Takes plain curves and arcs, and hands the entity's actual type to the handle, which is why it
// bypasses ReadTyped and its two-argument construction. An arc argument gives a Curve carrying
// kArcCurve, whereas GetArcCurve refuses a plain kCurve with a TypeError.
model::Curve Call::GetCurve(size_t index) const {
  const model::Entity entity = ReadOfType(*this, index, {model::EntityType::kCurve, model::EntityType::kArcCurve});
  return model::Curve(entity.GetState(), entity.GetId(), entity.GetType());
}

model::ArcCurve Call::GetArcCurve(size_t index) const {
  return ReadTyped<model::ArcCurve>(*this, index, model::EntityType::kArcCurve);
}

model::Loop Call::GetLoop(size_t index) const {
  return ReadTyped<model::Loop>(*this, index, model::EntityType::kLoop);
}

model::EdgeUse Call::GetEdgeUse(size_t index) const {
  return ReadTyped<model::EdgeUse>(*this, index, model::EntityType::kEdgeUse);
}

model::Face Call::GetFace(size_t index) const {
  return ReadTyped<model::Face>(*this, index, model::EntityType::kFace);
}

model::Material Call::GetMaterial(size_t index) const {
  return ReadTyped<model::Material>(*this, index, model::EntityType::kMaterial);
}

model::Layer Call::GetLayer(size_t index) const {
  return ReadTyped<model::Layer>(*this, index, model::EntityType::kLayer);
}

model::ComponentDefinition Call::GetComponentDefinition(size_t index) const {
  return ReadTyped<model::ComponentDefinition>(*this, index, model::EntityType::kComponentDefinition);
}

model::ComponentInstance Call::GetComponentInstance(size_t index) const {
  return ReadTyped<model::ComponentInstance>(*this, index, model::EntityType::kComponentInstance);
}

model::Group Call::GetGroup(size_t index) const {
  return ReadTyped<model::Group>(*this, index, model::EntityType::kGroup);
}

model::Guide Call::GetGuide(size_t index) const {
  return ReadTyped<model::Guide>(*this, index, model::EntityType::kGuide);
}

model::Text Call::GetText(size_t index) const {
  return ReadTyped<model::Text>(*this, index, model::EntityType::kText);
}

model::LinearDimension Call::GetLinearDimension(size_t index) const {
  return ReadTyped<model::LinearDimension>(*this, index, model::EntityType::kLinearDimension);
}

model::SectionPlane Call::GetSectionPlane(size_t index) const {
  return ReadTyped<model::SectionPlane>(*this, index, model::EntityType::kSectionPlane);
}

// Reads argument 0, without an index parameter. The conversion itself decides what qualifies, not
// a list of types here, and an entity it cannot convert becomes a TypeError.
model::DrawingElement Call::GetDrawingElement() const {
  const auto element = GetEntity(0).AsDrawingElement();
  if (!element) throw ScriptException(ScriptException::kTypeError, "Expected a drawing element");
  return *element;
}

}  // namespace scripting
