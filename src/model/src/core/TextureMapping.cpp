// Texture placement math: default texture axes, evaluation of a placement, carrying it through a transformation
// and solving it from pins.
#include "core/detail/TextureMapping.h"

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

// Complex division a / b by Smith's method (the larger component of b divides first); not a number when b is zero
// or not finite.
Point2 DivideComplex(const Point2& a, const Point2& b) {
  if (std::fabs(b.x) >= std::fabs(b.y)) {
    const double r = b.y / b.x;
    const double d = b.x + b.y * r;
    return {(a.x + a.y * r) / d, (a.y - a.x * r) / d};
  }
  const double r = b.x / b.y;
  const double d = b.y + b.x * r;
  return {(a.x * r + a.y) / d, (a.y * r - a.x) / d};
}

Point2 MultiplyComplex(const Point2& a, const Point2& b) {
  return {a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x};
}

// Solves N linear equations (each row: N coefficients, then the right side) by Gauss-Jordan elimination with
// partial pivoting: the row with the largest magnitude in the pivot column, the first on ties. Nothing when a pivot
// is below 1e-12 in magnitude.
template <size_t N>
std::optional<std::array<double, N>> SolveLinear(std::array<std::array<double, N + 1>, N> rows) {
  for (size_t column = 0; column < N; ++column) {
    size_t pivot = column;
    for (size_t row = column + 1; row < N; ++row) {
      if (std::fabs(rows[row][column]) > std::fabs(rows[pivot][column])) pivot = row;
    }
    if (!(std::fabs(rows[pivot][column]) >= kMinHomogeneous)) return std::nullopt;
    std::swap(rows[column], rows[pivot]);
    const double scale = rows[column][column];
    for (double& entry : rows[column]) entry /= scale;
    for (size_t row = 0; row < N; ++row) {
      const double factor = rows[row][column];
      if (row == column || factor == 0.0) continue;
      for (size_t k = column; k <= N; ++k) rows[row][k] -= factor * rows[column][k];
    }
  }
  std::array<double, N> solution{};
  for (size_t i = 0; i < N; ++i) solution[i] = rows[i][N];
  return solution;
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
  const Vector3 n = UnitNormal(normal);
  const TextureAxes old_axes = MakeAxesForNormal(n);
  const TextureAxes new_axes = MakeAxesForNormal(new_normal);

  // The old frame's origin is the projection of the context's origin on the plane; the polygon's mean, as the
  // point of the plane, stands up best to a slightly uneven loop.
  Vector3 on_plane{};
  for (const Point3& p : outer) on_plane += cgmath::AsVector(p);
  if (!outer.empty()) on_plane /= static_cast<double>(outer.size());
  const Point3 origin = cgmath::AsPoint(n * cgmath::Dot(on_plane, n));

  // Where the old frame lands: N maps old plane coordinates to new ones, both in inches.
  const Point3 moved_origin = transform.TransformPoint(origin);
  const Vector3 moved_u = transform.TransformPoint(origin + old_axes.u) - moved_origin;
  const Vector3 moved_v = transform.TransformPoint(origin + old_axes.v) - moved_origin;
  const Vector3 o = cgmath::AsVector(moved_origin);
  const UvTransform frame_change{cgmath::Dot(moved_u, new_axes.u),
                                 cgmath::Dot(moved_u, new_axes.v),
                                 0,
                                 cgmath::Dot(moved_v, new_axes.u),
                                 cgmath::Dot(moved_v, new_axes.v),
                                 0,
                                 cgmath::Dot(o, new_axes.u) / kMetresPerInch,
                                 cgmath::Dot(o, new_axes.v) / kMetresPerInch,
                                 1};
  const UvTransform composed = Multiply(stored.value_or(kIdentity), frame_change);

  if (!IsInvertibleUvTransform(composed)) return stored;
  if (IsIdentityUvTransform(composed)) return std::nullopt;
  // Equal up to the homogeneous scale: the stored placement comes back bit for bit.
  if (stored && std::fabs(composed[8]) >= kMinHomogeneous && std::fabs((*stored)[8]) >= kMinHomogeneous) {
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
  const TextureAxes axes = MakeAxesForNormal(normal);
  std::array<Point2, 4> q{};  // texture positions, inches
  std::array<Point2, 4> p{};  // the pins' points along the default axes, inches
  for (size_t i = 0; i < pins.size(); ++i) {
    q[i] = pins[i].uv * (1.0 / kMetresPerInch);
    p[i] = PlaneInches(pins[i].point, axes);
    if (!IsFinite(q[i]) || !IsFinite(p[i])) return std::unexpected(PinError("texture pins must be finite"));
  }
  const auto not_distinct = std::unexpected(PinError("texture pins must be distinct and not collinear"));

  UvTransform result{};
  if (pins.size() == 1) {
    // Keeps the placement's turn, scale, shear and perspective and moves it so that the pin's position lands on it.
    result = stored.value_or(kIdentity);
    const double w = q[0].x * result[2] + q[0].y * result[5] + result[8];
    if (!(std::fabs(w) >= kMinHomogeneous)) return not_distinct;
    const Point2 image{(q[0].x * result[0] + q[0].y * result[3] + result[6]) / w,
                       (q[0].x * result[1] + q[0].y * result[4] + result[7]) / w};
    const Point2 d = p[0] - image;
    for (int row = 0; row < 3; ++row) {
      result[row * 3] += result[row * 3 + 2] * d.x;
      result[row * 3 + 1] += result[row * 3 + 2] * d.y;
    }
  } else if (pins.size() == 2) {
    // A turn with uniform scale and a move, as complex numbers: p = z q + t. The stored placement plays no part.
    const Point2 dq = q[1] - q[0];
    const Point2 dp = p[1] - p[0];
    if (!(std::hypot(dq.x, dq.y) >= 1e-9) || !(std::hypot(dp.x, dp.y) >= 1e-9)) return not_distinct;
    const Point2 z = DivideComplex(dp, dq);
    const Point2 t = p[0] - MultiplyComplex(z, q[0]);
    result = {z.x, z.y, 0, -z.y, z.x, 0, t.x, t.y, 1};
  } else if (pins.size() == 3) {
    // x = a u + c v + e and y = b u + d v + f, unknowns (a, b, c, d, e, f).
    std::array<std::array<double, 7>, 6> rows{};
    for (size_t i = 0; i < 3; ++i) {
      rows[2 * i] = {q[i].x, 0, q[i].y, 0, 1, 0, p[i].x};
      rows[2 * i + 1] = {0, q[i].x, 0, q[i].y, 0, 1, p[i].y};
    }
    const auto h = SolveLinear<6>(rows);
    if (!h) return not_distinct;
    result = {(*h)[0], (*h)[1], 0, (*h)[2], (*h)[3], 0, (*h)[4], (*h)[5], 1};
  } else {
    // x = (h0 u + h2 v + h4) / w and y = (h1 u + h3 v + h5) / w with w = h6 u + h7 v + 1, multiplied out.
    std::array<std::array<double, 9>, 8> rows{};
    for (size_t i = 0; i < 4; ++i) {
      const auto [u, v] = q[i];
      const auto [x, y] = p[i];
      rows[2 * i] = {u, 0, v, 0, 1, 0, -u * x, -v * x, x};
      rows[2 * i + 1] = {0, u, 0, v, 0, 1, -u * y, -v * y, y};
    }
    const auto h = SolveLinear<8>(rows);
    if (!h) return not_distinct;
    result = {(*h)[0], (*h)[1], (*h)[6], (*h)[2], (*h)[3], (*h)[7], (*h)[4], (*h)[5], 1};
    // The horizon of the perspective must not run between consecutive pins.
    std::array<double, 4> w{};
    for (size_t i = 0; i < 4; ++i) w[i] = (*h)[6] * q[i].x + (*h)[7] * q[i].y + 1;
    if (w[0] * w[1] < 0 || w[1] * w[2] < 0 || w[2] * w[3] < 0) {
      return std::unexpected(PinError("texture pins fold the texture over itself"));
    }
  }
  if (!IsInvertibleUvTransform(result)) return not_distinct;
  return result;
}

}  // namespace model::detail
