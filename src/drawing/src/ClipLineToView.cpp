// Clipping an infinite line to the view volume, Liang-Barsky fashion, over the line's parameter.
#include "drawing/ClipLineToView.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace drawing {

namespace {

using Vector = cgmath::Vector3<double>;

constexpr double kClipMarginPixels = 16.0;
constexpr double kVanishingPointPixels = 0.25;

// The interval of s where every constraint a + s b >= 0 holds.
struct ClipInterval {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  bool empty = false;

  void Keep(double a, double b) {
    if (b == 0) {
      empty = empty || a < 0;
    } else if (b > 0) {
      low = std::max(low, -a / b);
    } else {
      high = std::min(high, -a / b);
    }
  }
  // Both sides: |n + s l| <= e.
  void KeepWithin(double n, double l, double e) {
    Keep(e - n, -l);
    Keep(e + n, l);
  }
};

}  // namespace

std::optional<WorldSegment> ClipLineToView(const cgmath::Point3<double>& point, const Vector& direction,
                                           const camera::Camera& camera, cgmath::Size<int32_t> viewport_size,
                                           double min_depth) {
  const double direction_squared = cgmath::LengthSquared(direction);
  if (!std::isfinite(direction_squared) || direction_squared <= 0) return std::nullopt;
  if (viewport_size.width <= 0 || viewport_size.height <= 0) return std::nullopt;

  const Vector f = cgmath::Normalized(camera.Target() - camera.Eye());
  const Vector r = cgmath::Normalized(cgmath::Cross(f, camera.Up()));
  const Vector u = cgmath::Cross(r, f);
  const double tan_half = std::tan(camera.FieldOfView() * std::numbers::pi / 360.0);
  const double c = camera.IsPerspective() ? tan_half : tan_half * cgmath::Distance(camera.Target(), camera.Eye());

  const Vector j = direction / std::sqrt(direction_squared);
  const Vector k = point - camera.Eye();
  const double lr = cgmath::Dot(j, r);
  const double lu = cgmath::Dot(j, u);
  const double nr = cgmath::Dot(k, r);
  const double nu = cgmath::Dot(k, u);
  const double half_height = viewport_size.height / 2.0;
  const double er = (viewport_size.width / 2.0 + kClipMarginPixels) * c / half_height;
  const double eu = (half_height + kClipMarginPixels) * c / half_height;

  ClipInterval s;
  if (camera.IsPerspective()) {
    // Side planes through the eye: the lateral offset may grow at most E times the depth.
    const double kf = cgmath::Dot(k, f);
    const double jf = cgmath::Dot(j, f);
    s.Keep(kf - min_depth, jf);
    s.Keep(er * kf + nr, er * jf + lr);
    s.Keep(er * kf - nr, er * jf - lr);
    s.Keep(eu * kf + nu, eu * jf + lu);
    s.Keep(eu * kf - nu, eu * jf - lu);
    if (s.empty) return std::nullopt;
    // A line that runs into the view has an unbounded end: stop where it is a quarter pixel from its vanishing
    // point, which is as far as the eye can tell it apart.
    const double g = std::max(std::abs(nr * jf - lr * kf), std::abs(nu * jf - lu * kf));
    const double pixels_per_unit = half_height / c;
    if (std::isinf(s.high)) {
      s.high = std::max(s.low, (pixels_per_unit * g / (kVanishingPointPixels * jf) - kf) / jf);
    }
    if (std::isinf(s.low)) {
      s.low = std::min(s.high, (pixels_per_unit * g / (-kVanishingPointPixels * jf) - kf) / jf);
    }
  } else {
    if (std::hypot(lr, lu) < 1e-12) return std::nullopt;  // seen end-on
    s.KeepWithin(nr, lr, er);
    s.KeepWithin(nu, lu, eu);
    if (s.empty) return std::nullopt;
  }
  if (!std::isfinite(s.low) || !std::isfinite(s.high) || !(s.low < s.high)) return std::nullopt;
  return WorldSegment{point + s.low * j, point + s.high * j};
}

}  // namespace drawing
