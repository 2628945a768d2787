// Texture placement math: default texture axes, evaluation of a placement, carrying it through a transformation
// and solving it from pins.
#include "detail/TextureMapping.h"

#include <algorithm>
#include <cmath>

namespace model::detail {
namespace {

using Vector3 = cgmath::Vector3<double>;
using Point3 = cgmath::Point3<double>;
using Point2 = cgmath::Point2<double>;

constexpr UvTransform kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr double kMinDeterminant = 1e-15;
constexpr double kMinHomogeneous = 1e-12;

// Row-vector products: (x, y, w) = (u, v, 1) m.
UvTransform Multiply(const UvTransform& a, const UvTransform& b) {
  UvTransform r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    }
  }
  return r;
}

double Determinant(const UvTransform& a) {
  return a[0] * (a[4] * a[8] - a[7] * a[5]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

bool IsFinite(const UvTransform& m) {
  return std::all_of(m.begin(), m.end(), [](double x) { return std::isfinite(x); });
}

// Callers test IsInvertibleUvTransform first.
UvTransform Inverse(const UvTransform& a) {
  const double inv = 1.0 / Determinant(a);
  return {(a[4] * a[8] - a[5] * a[7]) * inv, (a[2] * a[7] - a[1] * a[8]) * inv, (a[1] * a[5] - a[2] * a[4]) * inv,
          (a[5] * a[6] - a[3] * a[8]) * inv, (a[0] * a[8] - a[2] * a[6]) * inv, (a[2] * a[3] - a[0] * a[5]) * inv,
          (a[3] * a[7] - a[4] * a[6]) * inv, (a[1] * a[6] - a[0] * a[7]) * inv, (a[0] * a[4] - a[1] * a[3]) * inv};
}

Vector3 Apply(const Point2& p, const UvTransform& m) {
  return {p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7], p.x * m[2] + p.y * m[5] + m[8]};
}

// The image of p under m, not finite when it lands at infinity.
Point2 Map(const Point2& p, const UvTransform& m) {
  const Vector3 h = Apply(p, m);
  if (!(std::fabs(h.z) > kMinHomogeneous)) return {NAN, NAN};
  return {h.x / h.z, h.y / h.z};
}

// The placement that maps (s, t) to (a00 s + a01 t + a02, a10 s + a11 t + a12).
UvTransform AffinePlacement(double a00, double a01, double a02, double a10, double a11, double a12) {
  return {a00, a10, 0, a01, a11, 0, a02, a12, 1};
}

Vector3 UnitNormal(const Vector3& n) {
  const double length = cgmath::Length(n);
  if (!std::isfinite(length) || length == 0.0) return {0, 0, 1};
  return n / length;
}

// Coordinates along the default texture axes, in inches.
Point2 PlaneInches(const Point3& p, const TextureAxes& axes) {
  const Vector3 v = cgmath::AsVector(p);
  return {cgmath::Dot(v, axes.u) / kMetresPerInch, cgmath::Dot(v, axes.v) / kMetresPerInch};
}

bool IsFinite(const Point2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}
double Length(const Point2& p) {
  return std::hypot(p.x, p.y);
}
double Cross(const Point2& a, const Point2& b) {
  return a.x * b.y - a.y * b.x;
}

// Points so close that no placement can tell them apart, relative to their size.
bool Coincide(const Point2& a, const Point2& b) {
  const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
  return Length(b - a) <= 1e-9 * scale;
}

// Three points on one line, two of them coinciding included.
bool Collinear(const Point2& a, const Point2& b, const Point2& c) {
  if (Coincide(a, b) || Coincide(a, c) || Coincide(b, c)) return true;
  const Point2 ab = b - a;
  const Point2 ac = c - a;
  return std::fabs(Cross(ab, ac)) <= 1e-9 * Length(ab) * Length(ac);
}

// The projective map of the unit square onto the quad p0 p1 p2 p3 ((0,0), (1,0), (1,1), (0,1) in that order).
// No three corners may be collinear.
UvTransform SquareToQuad(const std::array<Point2, 4>& p) {
  const double dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x, dx3 = p[0].x - p[1].x + p[2].x - p[3].x;
  const double dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y, dy3 = p[0].y - p[1].y + p[2].y - p[3].y;
  const double den = dx1 * dy2 - dx2 * dy1;
  const double g = (dx3 * dy2 - dx2 * dy3) / den;
  const double h = (dx1 * dy3 - dx3 * dy1) / den;
  return {p[1].x - p[0].x + g * p[1].x,
          p[1].y - p[0].y + g * p[1].y,
          g,
          p[3].x - p[0].x + h * p[3].x,
          p[3].y - p[0].y + h * p[3].y,
          h,
          p[0].x,
          p[0].y,
          1};
}

ModelError PinError(std::string message) {
  return ModelError(ModelError::kInvalidArgument, std::move(message));
}

}  // namespace

TextureAxes MakeAxesForNormal(const Vector3& normal) {
  const Vector3 n = UnitNormal(normal);
  Vector3 u{-n.y, n.x, 0};
  const double length = cgmath::Length(u);
  u = length <= 1e-9 ? Vector3{1, 0, 0} : u / length;
  return {u, cgmath::Cross(n, u)};
}

bool IsInvertibleUvTransform(const UvTransform& m) {
  const double det = Determinant(m);
  return IsFinite(m) && std::isfinite(det) && std::fabs(det) >= kMinDeterminant;
}

bool IsIdentityUvTransform(const UvTransform& m) {
  if (!(std::fabs(m[8]) >= 1e-12)) return false;
  const auto near = [&](double value, double target, double tolerance) {
    return std::fabs(value / m[8] - target) <= tolerance;
  };
  return near(m[0], 1, 1e-9) && near(m[4], 1, 1e-9) && near(m[1], 0, 1e-9) && near(m[2], 0, 1e-9) &&
         near(m[3], 0, 1e-9) && near(m[5], 0, 1e-9) && near(m[6], 0, 4e-5) && near(m[7], 0, 4e-5);
}

cgmath::Point2<double> ComputeTextureUV(const Point3& point, const Vector3& normal, TextureSize size,
                                        const std::optional<UvTransform>& placement) {
  const TextureAxes axes = MakeAxesForNormal(normal);
  const Vector3 p = cgmath::AsVector(point);
  Point2 st{cgmath::Dot(p, axes.u), cgmath::Dot(p, axes.v)};
  if (placement && IsInvertibleUvTransform(*placement)) {
    const Vector3 h = Apply(st * (1.0 / kMetresPerInch), Inverse(*placement));
    if (std::fabs(h.z) > kMinHomogeneous) st = {h.x / h.z * kMetresPerInch, h.y / h.z * kMetresPerInch};
  }
  return {st.x / size.width, st.y / size.height};
}

std::optional<UvTransform> TransformTextureMapping(const std::optional<UvTransform>& stored,
                                                   std::span<const Point3> outer, const Vector3& normal,
                                                   const cgmath::Affine3<double>& transform,
                                                   const Vector3& new_normal) {
  const Vector3 n1 = UnitNormal(normal);
  const Vector3 n2 = UnitNormal(new_normal);
  const TextureAxes axes1 = MakeAxesForNormal(n1);
  const TextureAxes axes2 = MakeAxesForNormal(n2);

  // A point of the plane; the polygon's mean stands up best to a slightly uneven loop.
  Vector3 on_plane{};
  for (const Point3& p : outer) on_plane += cgmath::AsVector(p);
  if (!outer.empty()) on_plane /= static_cast<double>(outer.size());
  // The default frame's origin is the projection of the context's origin on the plane.
  const Point3 origin1 = cgmath::AsPoint(n1 * cgmath::Dot(on_plane, n1));

  // Where the old frame's origin and unit steps (one inch along each axis) land in the new default frame.
  const auto image = [&](double s, double t) {
    const Point3 p = origin1 + (axes1.u * s + axes1.v * t) * kMetresPerInch;
    return PlaneInches(transform.TransformPoint(p), axes2);
  };
  const Point2 o = image(0, 0);
  const Point2 du = image(1, 0) - o;
  const Point2 dv = image(0, 1) - o;
  const UvTransform frame_change = AffinePlacement(du.x, dv.x, o.x, du.y, dv.y, o.y);
  const UvTransform composed = Multiply(stored.value_or(kIdentity), frame_change);

  if (!IsInvertibleUvTransform(composed)) return stored;
  if (IsIdentityUvTransform(composed)) return std::nullopt;
  if (stored && std::fabs((*stored)[8]) >= kMinHomogeneous) {
    bool same = true;
    for (int i = 0; i < 9 && same; ++i) {
      const double a = composed[i] / composed[8];
      const double b = (*stored)[i] / (*stored)[8];
      const double tolerance = (i == 6 || i == 7) ? 4e-5 : 1e-9;
      same = std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
    }
    if (same) return stored;
  }
  return composed;
}

std::expected<UvTransform, ModelError> PlaceTextureByPins(std::span<const TexturePin> pins, const Vector3& normal,
                                                          const std::optional<UvTransform>& stored) {
  if (pins.empty() || pins.size() > 4) return std::unexpected(PinError("texture placement takes one to four pins"));
  for (const TexturePin& pin : pins) {
    if (!cgmath::IsFinite(pin.point) || !IsFinite(pin.uv)) {
      return std::unexpected(PinError("texture pins must be finite"));
    }
  }
  const TextureAxes axes = MakeAxesForNormal(normal);
  std::array<Point2, 4> texture{};  // texture positions, inches
  std::array<Point2, 4> plane{};    // pin points along the default axes, inches
  for (size_t i = 0; i < pins.size(); ++i) {
    texture[i] = pins[i].uv * (1.0 / kMetresPerInch);
    plane[i] = PlaneInches(pins[i].point, axes);
    if (!IsFinite(texture[i]) || !IsFinite(plane[i])) return std::unexpected(PinError("texture pins must be finite"));
  }
  const auto degenerate = std::unexpected(PinError("texture pins must be distinct and not collinear"));

  // One and two pins keep what the stored placement does beyond what the pins fix (its shear, perspective or
  // mirroring) and move it in the plane: a translation, then a rotation with uniform scale about the first pin.
  if (pins.size() <= 2) {
    if (pins.size() == 2 && (Coincide(texture[0], texture[1]) || Coincide(plane[0], plane[1]))) return degenerate;
    UvTransform base = stored && IsInvertibleUvTransform(*stored) ? *stored : kIdentity;
    std::array<Point2, 2> current{Map(texture[0], base), Map(texture[1], base)};
    if (!IsFinite(current[0]) || (pins.size() == 2 && (!IsFinite(current[1]) || Coincide(current[0], current[1])))) {
      base = kIdentity;
      current = {texture[0], texture[1]};
    }
    if (pins.size() == 1) {
      const Point2 d = plane[0] - current[0];
      return Multiply(base, AffinePlacement(1, 0, d.x, 0, 1, d.y));
    }
    // As complex numbers: z -> a z + b with a = (p1 - p0) / (q1 - q0), b = p0 - a q0.
    const Point2 q = current[1] - current[0];
    const Point2 p = plane[1] - plane[0];
    const double q2 = q.x * q.x + q.y * q.y;
    const double ar = (p.x * q.x + p.y * q.y) / q2;
    const double ai = (p.y * q.x - p.x * q.y) / q2;
    const double bx = plane[0].x - (ar * current[0].x - ai * current[0].y);
    const double by = plane[0].y - (ai * current[0].x + ar * current[0].y);
    return Multiply(base, AffinePlacement(ar, -ai, bx, ai, ar, by));
  }

  for (size_t i = 0; i < pins.size(); ++i) {
    for (size_t j = i + 1; j < pins.size(); ++j) {
      for (size_t k = j + 1; k < pins.size(); ++k) {
        if (Collinear(texture[i], texture[j], texture[k]) || Collinear(plane[i], plane[j], plane[k])) {
          return degenerate;
        }
      }
    }
  }

  UvTransform result{};
  if (pins.size() == 3) {
    // Rows (u, v, 1) of the texture positions times the placement give the rows (x, y, 1) of the plane points.
    const UvTransform from{texture[0].x, texture[0].y, 1, texture[1].x, texture[1].y, 1, texture[2].x, texture[2].y, 1};
    const UvTransform to{plane[0].x, plane[0].y, 1, plane[1].x, plane[1].y, 1, plane[2].x, plane[2].y, 1};
    if (!IsInvertibleUvTransform(from)) return degenerate;
    result = Multiply(Inverse(from), to);
  } else {
    const UvTransform from = SquareToQuad(texture);
    const UvTransform to = SquareToQuad(plane);
    if (!IsInvertibleUvTransform(from)) return degenerate;
    result = Multiply(Inverse(from), to);
    // The homogeneous coordinate is affine in (u, v): when it keeps one sign at every pin it keeps it over their
    // hull, and the texture between the pins is not folded over itself.
    bool positive = false;
    bool negative = false;
    for (const Point2& t : texture) {
      const double w = Apply(t, result).z;
      positive = positive || w > kMinHomogeneous;
      negative = negative || w < -kMinHomogeneous;
      if (!(std::fabs(w) > kMinHomogeneous)) negative = positive = true;
    }
    if (positive && negative) return std::unexpected(PinError("texture pins fold the texture over itself"));
  }
  if (std::fabs(result[8]) >= kMinHomogeneous) {
    const double scale = result[8];
    for (double& m : result) m /= scale;
  }
  if (!IsInvertibleUvTransform(result)) return degenerate;
  return result;
}

}  // namespace model::detail
