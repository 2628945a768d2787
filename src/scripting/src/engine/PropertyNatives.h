// Natives that read one property of their receiver, argument 0, and answer it as the script value of its type.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scripting/Call.h"

namespace scripting::detail {

// How a property native reads its receiver of each kind, with the kind checked.
template <typename Handle>
inline constexpr auto kReceiver = nullptr;
// Each specialization ties a handle type to the Call getter for it. A type without one keeps the
// null primary template, and ReadProperty then fails to compile, so a new kind needs its line here
// first.
template <>
inline constexpr auto kReceiver<model::Vertex> = &Call::GetVertex;
template <>
inline constexpr auto kReceiver<model::Edge> = &Call::GetEdge;
template <>
inline constexpr auto kReceiver<model::Face> = &Call::GetFace;
template <>
inline constexpr auto kReceiver<model::Loop> = &Call::GetLoop;
template <>
inline constexpr auto kReceiver<model::EdgeUse> = &Call::GetEdgeUse;
template <>
inline constexpr auto kReceiver<model::Curve> = &Call::GetCurve;
template <>
inline constexpr auto kReceiver<model::ArcCurve> = &Call::GetArcCurve;
template <>
inline constexpr auto kReceiver<model::Material> = &Call::GetMaterial;
template <>
inline constexpr auto kReceiver<model::Layer> = &Call::GetLayer;
template <>
inline constexpr auto kReceiver<model::Guide> = &Call::GetGuide;
template <>
inline constexpr auto kReceiver<model::Text> = &Call::GetText;
template <>
inline constexpr auto kReceiver<model::LinearDimension> = &Call::GetLinearDimension;
template <>
inline constexpr auto kReceiver<model::SectionPlane> = &Call::GetSectionPlane;
template <>
inline constexpr auto kReceiver<model::ComponentDefinition> = &Call::GetComponentDefinition;
template <>
inline constexpr auto kReceiver<model::ComponentInstance> = &Call::GetComponentInstance;
template <>
inline constexpr auto kReceiver<model::Group> = &Call::GetGroup;

// The type a reader returns picks the Answer overload at compile time. A string literal would land
// here, since a pointer converts to bool before it converts to std::string; readers have to return
// a real std::string.
inline Value Answer(Call& call, bool value) {
  return call.MakeBoolean(value);
}
inline Value Answer(Call& call, double value) {
  return call.MakeNumber(value);
}
inline Value Answer(Call& call, const std::string& value) {
  return call.MakeString(value);
}
inline Value Answer(Call& call, const cgmath::Point3<double>& point) {
  return call.MakePoint(point);
}
// Vectors and points reach the script through the same MakePoint.
inline Value Answer(Call& call, const cgmath::Vector3<double>& vector) {
  return call.MakePoint(vector);
}
inline Value Answer(Call& call, const std::optional<cgmath::Vector3<double>>& vector) {
  return call.MakeOptionalVector(vector);
}
inline Value Answer(Call& call, const model::Entities& context) {
  return call.MakeContext(context);
}
// The constraint admits only types that convert to an entity, so a property of an unsupported type
// is a compile error instead of a wrong value.
template <std::convertible_to<model::Entity> Handle>
Value Answer(Call& call, const Handle& handle) {
  return call.MakeEntity(handle);
}
template <std::convertible_to<model::Entity> Handle>
Value Answer(Call& call, const std::optional<Handle>& handle) {
  return call.MakeOptionalEntity(handle);
}
// The span views the caller's vector without copying it; in ReadProperty a temporary vector lives
// until the whole return expression is done.
template <std::convertible_to<model::Entity> Handle>
Value Answer(Call& call, const std::vector<Handle>& handles) {
  return call.MakeEntityList(std::span<const Handle>(handles));
}

// The reader is a template argument, so each property becomes a plain function of its own that
// takes only the call.
template <typename Handle, auto kRead>
Value ReadProperty(Call& call) {
  // Works from the inside out: a reader of model::Text that returns a std::string first gets its
  // receiver from GetText(0), then runs on it, and the result goes through MakeString. The reader
  // may be a member function, a data member or a free function, because std::invoke accepts all
  // three.
  return Answer(call, std::invoke(kRead, (call.*kReceiver<Handle>)(0)));
}

}  // namespace scripting::detail
