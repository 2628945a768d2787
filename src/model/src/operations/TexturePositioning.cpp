// Computing a face's texture placement from what the user asks for: pins, a drag that moves the texture, a drag
// that turns and scales it about a pivot, and quarter turns with mirrorings.
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "core/detail/TextureMapping.h"
#include "model/TextureTransforms.h"

namespace model {

using detail::IsInvertibleUvTransform;
using detail::kIdentityUvTransform;
using detail::kMetresPerInch;
using detail::MultiplyUvTransforms;
using detail::PlaneInches;
namespace {
namespace texture_positioning {

using Vector3 = cgmath::Vector3<double>;
using Point3 = cgmath::Point3<double>;
using Point2 = cgmath::Point2<double>;

constexpr double kMinWeight = 1e-12;
constexpr double kMinDistance = 1e-9;  // inches

bool IsFinite(const Point2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool IsShort(const Point2& p) {
  return !(std::hypot(p.x, p.y) >= kMinDistance);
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

// The turn with uniform scale z (a complex number) followed by a move: p = z q + t.
UvTransform Similarity(const Point2& z, const Point2& t) {
  return {z.x, z.y, 0, -z.y, z.x, 0, t.x, t.y, 1};
}

// Moves the image by d (inches) and keeps its turn, scale, shear and perspective: each row (a, b, k) becomes
// (a + k dx, b + k dy, k).
UvTransform Translated(UvTransform m, const Point2& d) {
  for (int row = 0; row < 3; ++row) {
    m[row * 3] += m[row * 3 + 2] * d.x;
    m[row * 3 + 1] += m[row * 3 + 2] * d.y;
  }
  return m;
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
    if (!(std::fabs(rows[pivot][column]) >= kMinWeight)) return std::nullopt;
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

std::unexpected<ModelError> NotDistinct() {
  return std::unexpected(PinError("texture pins must be distinct and not collinear"));
}

}  // namespace texture_positioning
}  // namespace

using texture_positioning::Point2;
using texture_positioning::Point3;
using texture_positioning::Vector3;

std::expected<UvTransform, ModelError> PlaceTextureByPins(std::span<const TexturePin> pins, const Vector3& normal,
                                                          const std::optional<UvTransform>& current) {
  using namespace texture_positioning;
  if (pins.empty() || pins.size() > 4) return std::unexpected(PinError("texture placement takes one to four pins"));
  const TextureAxes axes = MakeAxesForNormal(normal);
  std::array<Point2, 4> q{};  // texture positions, inches
  std::array<Point2, 4> p{};  // the pins' points along the default axes, inches
  for (size_t i = 0; i < pins.size(); ++i) {
    q[i] = pins[i].uv * (1.0 / kMetresPerInch);
    p[i] = PlaneInches(pins[i].point, axes);
    if (!IsFinite(q[i]) || !IsFinite(p[i])) return std::unexpected(PinError("texture pins must be finite"));
  }

  UvTransform result{};
  if (pins.size() == 1) {
    // Keeps the placement's turn, scale, shear and perspective and moves it so that the pin's position lands on it.
    const UvTransform m = current.value_or(kIdentityUvTransform);
    const double w = q[0].x * m[2] + q[0].y * m[5] + m[8];
    if (!(std::fabs(w) >= kMinWeight)) return NotDistinct();
    const Point2 image{(q[0].x * m[0] + q[0].y * m[3] + m[6]) / w, (q[0].x * m[1] + q[0].y * m[4] + m[7]) / w};
    result = Translated(m, p[0] - image);
  } else if (pins.size() == 2) {
    // The current placement plays no part.
    const Point2 dq = q[1] - q[0];
    const Point2 dp = p[1] - p[0];
    if (IsShort(dq) || IsShort(dp)) return NotDistinct();
    const Point2 z = DivideComplex(dp, dq);
    result = Similarity(z, p[0] - MultiplyComplex(z, q[0]));
  } else if (pins.size() == 3) {
    // x = a u + c v + e and y = b u + d v + f, unknowns (a, b, c, d, e, f).
    std::array<std::array<double, 7>, 6> rows{};
    for (size_t i = 0; i < 3; ++i) {
      rows[2 * i] = {q[i].x, 0, q[i].y, 0, 1, 0, p[i].x};
      rows[2 * i + 1] = {0, q[i].x, 0, q[i].y, 0, 1, p[i].y};
    }
    const auto h = SolveLinear<6>(rows);
    if (!h) return NotDistinct();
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
    if (!h) return NotDistinct();
    result = {(*h)[0], (*h)[1], (*h)[6], (*h)[2], (*h)[3], (*h)[7], (*h)[4], (*h)[5], 1};
    // The horizon of the perspective must not run between consecutive pins.
    std::array<double, 4> w{};
    for (size_t i = 0; i < 4; ++i) w[i] = (*h)[6] * q[i].x + (*h)[7] * q[i].y + 1;
    if (w[0] * w[1] < 0 || w[1] * w[2] < 0 || w[2] * w[3] < 0) {
      return std::unexpected(PinError("texture pins fold the texture over itself"));
    }
  }
  if (!IsInvertibleUvTransform(result)) return NotDistinct();
  return result;
}

UvTransform MoveTexture(const std::optional<UvTransform>& current, const Vector3& normal, const Point3& from,
                        const Point3& to) {
  const TextureAxes axes = MakeAxesForNormal(normal);
  return texture_positioning::Translated(current.value_or(kIdentityUvTransform),
                                         PlaneInches(to, axes) - PlaneInches(from, axes));
}

std::expected<UvTransform, ModelError> TurnAndScaleTexture(const std::optional<UvTransform>& current,
                                                           const Vector3& normal, const Point3& pivot,
                                                           const Point3& from, const Point3& to) {
  using namespace texture_positioning;
  const TextureAxes axes = MakeAxesForNormal(normal);
  const Point2 k = PlaneInches(pivot, axes);
  const Point2 a = PlaneInches(from, axes) - k;
  const Point2 b = PlaneInches(to, axes) - k;
  if (IsShort(a) || IsShort(b)) return NotDistinct();
  const Point2 z = DivideComplex(b, a);
  return MultiplyUvTransforms(current.value_or(kIdentityUvTransform), Similarity(z, k - MultiplyComplex(z, k)));
}

UvTransform RotateOrFlipTexture(const std::optional<UvTransform>& current, const Point2& centre, int quarter_turns,
                                bool mirror_u, bool mirror_v) {
  static constexpr std::array<double, 4> kCos{1, 0, -1, 0};
  static constexpr std::array<double, 4> kSin{0, 1, 0, -1};
  const size_t turn = static_cast<size_t>(((quarter_turns % 4) + 4) % 4);
  const double cos = kCos[turn];
  const double sin = kSin[turn];
  const double du = mirror_u ? -1.0 : 1.0;
  const double dv = mirror_v ? -1.0 : 1.0;
  const Point2 c = centre * (1.0 / kMetresPerInch);
  const UvTransform change{du * cos,
                           du * sin,
                           0,
                           -dv * sin,
                           dv * cos,
                           0,
                           c.x - du * cos * c.x + dv * sin * c.y,
                           c.y - du * sin * c.x - dv * cos * c.y,
                           1};
  return MultiplyUvTransforms(change, current.value_or(kIdentityUvTransform));
}

}  // namespace model
