// The math natives: lengths, directions, angles and every matrix operation, so that scripts and the kernel share
// one implementation of the steps where rounding matters. None needs the document.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/ViewNatives.h"
#include "model/BoundaryOffset.h"
#include "scripting/Call.h"
#include "scripting/ScriptException.h"

namespace scripting {
namespace {

using Vector = cgmath::Vector3<double>;
using Point = cgmath::Point3<double>;
using Affine = cgmath::Affine3<double>;

[[noreturn]] void FailRange(const char* message) {
  throw ScriptException(ScriptException::kRangeError, message);
}

// The unit vector; vectors so short that their squares vanish, or so long that they overflow, have no direction.
Vector Direction(const Vector& v) {
  const double squared = cgmath::LengthSquared(v);
  const double length = std::sqrt(squared);
  if (squared == 0 || !std::isfinite(length)) FailRange("A zero vector has no direction");
  const double scale = 1 / length;
  return {v.x * scale, v.y * scale, v.z * scale};
}

double FiniteValue(const Call& call, size_t index) {
  const double value = call.GetNumber(index);
  if (!std::isfinite(value)) FailRange("Values must be finite");
  return value;
}

Value Distance(Call& call) {
  const Point b = call.GetPoint(1);
  const Point a = call.GetPoint(0);
  return call.MakeNumber(std::sqrt(cgmath::LengthSquared(b - a)));
}

Value Length(Call& call) {
  return call.MakeNumber(std::sqrt(cgmath::LengthSquared(call.GetVector(0))));
}

Value Normalize(Call& call) {
  return call.MakePoint(Direction(call.GetVector(0)));
}

// The half-chord form keeps precision near 0 and pi, where the arc cosine of the dot product loses it.
Value AngleBetween(Call& call) {
  const Vector v = Direction(call.GetVector(1));
  const Vector u = Direction(call.GetVector(0));
  const double dot = cgmath::Dot(u, v);
  if (dot < 0)
    return call.MakeNumber(std::numbers::pi -
                           2 * std::asin(std::min(1.0, std::sqrt(cgmath::LengthSquared(u + v)) / 2)));
  return call.MakeNumber(2 * std::asin(std::min(1.0, std::sqrt(cgmath::LengthSquared(u - v)) / 2)));
}

Value Identity(Call& call) {
  return call.MakeTransformation(Affine());
}

Value Translation(Call& call) {
  return call.MakeTransformation(Affine::Translation(call.GetVector(0)));
}

Value Rotation(Call& call) {
  const double angle = std::remainder(FiniteValue(call, 2), 2 * std::numbers::pi);
  Vector axis = Direction(call.GetVector(1));
  axis = axis / std::sqrt(cgmath::LengthSquared(axis));
  const Point origin = call.GetPoint(0);
  // Through degrees and back, as the kernel's tools turn.
  const double turned = angle * 180 / std::numbers::pi / 180 * std::numbers::pi;
  const double c = std::cos(turned);
  const double s = std::sin(turned);
  const double t = 1 - c;
  const auto [x, y, z] = std::array{axis.x, axis.y, axis.z};
  // The columns are the images of the axes, so each holds one column of the row-by-row rotation matrix.
  const Vector x_image{t * x * x + c, t * x * y + s * z, t * x * z - s * y};
  const Vector y_image{t * x * y - s * z, t * y * y + c, t * y * z + s * x};
  const Vector z_image{t * x * z + s * y, t * y * z - s * x, t * z * z + c};
  const Affine linear(x_image, y_image, z_image, {});
  return call.MakeTransformation(
      Affine(x_image, y_image, z_image, cgmath::AsVector(origin) - linear.TransformVector(cgmath::AsVector(origin))));
}

Value Multiply(Call& call) {
  const Affine a = call.GetTransformation(0);
  const Affine b = call.GetTransformation(1);
  // `a` after `b`.
  return call.MakeTransformation(a.Compose(b));
}

Value TransformPoint(Call& call) {
  const Affine transformation = call.GetTransformation(0);
  return call.MakePoint(transformation.TransformPoint(call.GetPoint(1)));
}

Value TransformVector(Call& call) {
  const Affine transformation = call.GetTransformation(0);
  return call.MakePoint(transformation.TransformVector(call.GetVector(1)));
}

Value OffsetContours(Call& call) {
  std::vector<model::BoundaryContour> contours;
  const std::vector<std::vector<Point>> lists = call.GetPointLists(0, [&] {
    contours.push_back({{}, call.GetBoolean(1), {}});
  });
  for (size_t index = 0; index < lists.size(); ++index) contours[index].points = lists[index];
  const double distance = FiniteValue(call, 3);
  const Vector normal = Direction(call.GetVector(2));
  const auto offset = model::OffsetPlanarBoundary(contours, normal, distance, false);
  if (!offset) throw ScriptException(ScriptException::kModelError, offset.error());
  std::vector<Value> results;
  results.reserve(offset->size());
  for (const model::BoundaryContour& contour : *offset) results.push_back(call.MakePointList(contour.points));
  return call.MakeArray(results);
}

// By cofactors; an exactly singular matrix has no inverse, a nearly singular one inverts to large numbers.
Value Inverse(Call& call) {
  const Affine m = call.GetTransformation(0);
  const Vector& a = m.XAxis();
  const Vector& b = m.YAxis();
  const Vector& c = m.ZAxis();
  // Rows of the adjugate are the cross products of the columns.
  const Vector row0{b.y * c.z - b.z * c.y, b.z * c.x - b.x * c.z, b.x * c.y - b.y * c.x};
  const Vector row1{c.y * a.z - c.z * a.y, c.z * a.x - c.x * a.z, c.x * a.y - c.y * a.x};
  const Vector row2{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double determinant = a.x * row0.x + a.y * row0.y + a.z * row0.z;
  if (determinant == 0) FailRange("Transformation is singular");
  const Affine linear({row0.x / determinant, row1.x / determinant, row2.x / determinant},
                      {row0.y / determinant, row1.y / determinant, row2.y / determinant},
                      {row0.z / determinant, row1.z / determinant, row2.z / determinant}, {});
  const Vector translation = linear.TransformVector(m.Translation());
  return call.MakeTransformation(
      Affine(linear.XAxis(), linear.YAxis(), linear.ZAxis(), {-translation.x, -translation.y, -translation.z}));
}

constexpr std::array kMathNatives = {
    NativeEntry{"distance", Distance},
    NativeEntry{"length", Length},
    NativeEntry{"normalize", Normalize},
    NativeEntry{"angleBetween", AngleBetween},
    NativeEntry{"identity", Identity},
    NativeEntry{"translation", Translation},
    NativeEntry{"rotation", Rotation},
    NativeEntry{"multiply", Multiply},
    NativeEntry{"transformPoint", TransformPoint},
    NativeEntry{"transformVector", TransformVector},
    NativeEntry{"offsetContours", OffsetContours},
    NativeEntry{"inverse", Inverse},
    // The view: 12 to 20.
    NativeEntry{"validateCamera", detail::ValidateCamera},
    NativeEntry{"camera", detail::ExportCamera},
    NativeEntry{"setCamera", detail::SetExportCamera},
    NativeEntry{"scenes", detail::Scenes},
    NativeEntry{"addScene", detail::AddScene},
    NativeEntry{"setScene", detail::SetScene},
    NativeEntry{"removeScene", detail::RemoveScene},
    NativeEntry{"moveScene", detail::MoveScene},
    NativeEntry{"writeImage", detail::WriteImage},
};

}  // namespace

std::span<const NativeEntry> GetMathNatives() {
  return kMathNatives;
}

}  // namespace scripting
