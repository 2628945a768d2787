// Dash patterns of overlay lines, computed on the processor so that dashes keep their length in logical pixels and
// run on across the corners of a path.
#include <algorithm>
#include <cmath>
#include <optional>

#include "detail/OverlayGeometry.h"

namespace render::detail {

namespace {

using DashPoint = cgmath::Point3<double>;

// Added to the dash length to form the period, so the world patterns repeat every 9 or 4.5 logical
// pixels.
constexpr double kWorldDashGap = 3.0;
// Ends are cut to at least this w, which keeps the later divisions by w away from zero and from
// points behind the eye.
constexpr double kMinClipW = 1e-6;
constexpr double kMinVisibleLength = 1e-6;

struct ClipPoint {
  double x = 0, y = 0, z = 0, w = 0;
};

// The matrix is stored column by column, so row r sits at r, 4 + r, 8 + r and 12 + r. The floats
// are widened first, so the products are computed in double precision.
ClipPoint DashToClip(const Matrix4& m, const DashPoint& p) {
  const auto row = [&](int r) {
    return double{m[r]} * p.x + double{m[4 + r]} * p.y + double{m[8 + r]} * p.z + double{m[12 + r]};
  };
  return {row(0), row(1), row(2), row(3)};
}

DashPoint DashLerp(const DashPoint& a, const DashPoint& b, double t) {
  return a + (b - a) * t;
}

// Interpolates before the division by w. Clip coordinates are linear along the segment there, so
// the same t also gives the matching world point in DashLerp.
ClipPoint ClipLerp(const ClipPoint& a, const ClipPoint& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The visible part of one segment and its length on screen.
struct WorldDashRecord {
  DashPoint start{};
  DashPoint end{};
  // Clip-space w at the two ends, kept because WorldAtScreenFraction needs their ratio to undo the
  // perspective.
  double start_w = 0;
  double end_w = 0;
  double length = 0;  // logical pixels
};

// Cut against the near and side planes of clip space (depth is left alone); none when nothing visible is left.
std::optional<WorldDashRecord> VisibleDashRecord(const DashPoint& p0, const DashPoint& p1, const Matrix4& vp,
                                                 cgmath::Size<int32_t> size) {
  const ClipPoint c0 = DashToClip(vp, p0);
  const ClipPoint c1 = DashToClip(vp, p1);
  double t0 = 0.0;
  double t1 = 1.0;
  // Takes the signed distances of both ends to one plane, negative being outside, and narrows [t0,
  // t1]. Distances of -1 and 3 put the crossing at -1 / (-1 - 3) = 0.25. It fails when both ends
  // are outside.
  const auto keep = [&](double f0, double f1) {
    if (f0 < 0 && f1 < 0) return false;
    if (f0 < 0) t0 = std::max(t0, f0 / (f0 - f1));
    if (f1 < 0) t1 = std::min(t1, f0 / (f0 - f1));
    return true;
  };
  // The sides are -w <= x <= w and the same for y. A segment can cross several planes and still
  // pass outside a corner of the view; then t0 ends up above t1.
  if (!keep(c0.w - kMinClipW, c1.w - kMinClipW) || !keep(c0.w + c0.x, c1.w + c1.x) || !keep(c0.w - c0.x, c1.w - c1.x) ||
      !keep(c0.w + c0.y, c1.w + c1.y) || !keep(c0.w - c0.y, c1.w - c1.y) || t0 > t1) {
    return std::nullopt;
  }
  // Untouched ends stay bit for bit, so that the pieces of a strip still meet.
  const ClipPoint a = t0 == 0.0 ? c0 : ClipLerp(c0, c1, t0);
  const ClipPoint b = t1 == 1.0 ? c1 : ClipLerp(c0, c1, t1);
  // Normalized coordinates span 2 across the viewport, hence the halves: a difference of 0.5 in x
  // on a width of 800 is 200 pixels.
  const double length =
      std::hypot((b.x / b.w - a.x / a.w) * size.width / 2.0, (b.y / b.w - a.y / a.w) * size.height / 2.0);
  // Written as a negated comparison so that a NaN length is rejected too. SplitWorldDashes divides
  // by this length.
  if (!(length > kMinVisibleLength) || !std::isfinite(length)) return std::nullopt;
  return WorldDashRecord{.start = t0 == 0.0 ? p0 : DashLerp(p0, p1, t0),
                         .end = t1 == 1.0 ? p1 : DashLerp(p0, p1, t1),
                         .start_w = a.w,
                         .end_w = b.w,
                         .length = length};
}

// A fraction of the screen length mapped back to the world, so that dashes stay even under perspective.
DashPoint WorldAtScreenFraction(const WorldDashRecord& record, double s) {
  // With w of 1 at the start and 3 at the end, s = 0.5 gives 0.5 / (1.5 + 0.5) = 0.25: half the
  // way on screen is a quarter of the way in the world. Equal w values give t = s.
  const double t = s * record.start_w / ((1.0 - s) * record.end_w + s * record.start_w);
  return DashLerp(record.start, record.end, t);
}

}  // namespace

// Style 0 returns the pairs as they came, without any clipping. For other styles the input is cut
// to the view first, so the pattern starts at the visible end of a line.
std::vector<cgmath::Point3<double>> SplitWorldDashes(std::span<const cgmath::Point3<double>> pairs, int32_t line_style,
                                                     const Matrix4& view_projection,
                                                     cgmath::Size<int32_t> viewport_size) {
  if (line_style == 0) return {pairs.begin(), pairs.end()};
  const double dash = line_style == 2 ? 1.5 : 6.0;
  const double period = kWorldDashGap + dash;

  std::vector<WorldDashRecord> records;
  records.reserve(pairs.size() / 2);
  size_t expected_dashes = 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (auto record = VisibleDashRecord(pairs[i], pairs[i + 1], view_projection, viewport_size)) {
      expected_dashes += static_cast<size_t>(std::ceil(record->length / period));
      records.push_back(*record);
    }
  }

  std::vector<cgmath::Point3<double>> dashes;
  dashes.reserve(2 * records.size() + 2 * expected_dashes);
  double phase = 0.0;
  const WorldDashRecord* previous = nullptr;
  for (const WorldDashRecord& record : records) {
    // The pattern runs on only when this piece starts exactly where the last visible one ended. A
    // gap, or an end moved by clipping, starts a new dash.
    if (previous == nullptr || !(record.start == previous->end)) phase = 0.0;
    double period_start = phase;
    // The phase is where the current period begins relative to this piece, zero or negative at
    // entry. With dash 6 and period 9, a length of 13 draws 0 to 6 and 9 to 13 and leaves -4, so
    // the next piece first draws 0 to 2.
    for (; phase < record.length; phase += period) {
      period_start = phase;
      // Skips a period whose dash already ended on the previous piece, leaving only its gap here.
      if (phase + dash > 0.0) {
        dashes.push_back(WorldAtScreenFraction(record, std::clamp(phase / record.length, 0.0, 1.0)));
        dashes.push_back(WorldAtScreenFraction(record, std::clamp((phase + dash) / record.length, 0.0, 1.0)));
      }
    }
    // Zero or negative: a dash cut by the corner continues on the next piece.
    phase = period_start - record.length;
    previous = &record;
  }
  return dashes;
}

// Separate segments each restart the pattern, while a strip carries it over its corners. Here the
// phase is the position inside the period, from 0 up to the period, unlike in SplitWorldDashes.
std::vector<cgmath::Point2<float>> SplitScreenDashes(int32_t kind, std::span<const cgmath::Point2<float>> points,
                                                     int32_t line_style) {
  std::vector<cgmath::Point2<float>> pieces;
  if (kind != drawing::kPathSegments && kind != drawing::kPathStrip) return pieces;
  const size_t step = kind == drawing::kPathSegments ? 2 : 1;
  const double dash = line_style == 2 ? 1.0 : 6.0;
  const double period = line_style == 2 ? 4.0 : 10.0;
  double phase = 0.0;
  for (size_t i = 0; i + 1 < points.size(); i += step) {
    const cgmath::Point2<float> a = points[i];
    const cgmath::Point2<float> b = points[i + 1];
    if (line_style == 0) {
      pieces.push_back(a);
      pieces.push_back(b);
      continue;
    }
    if (kind == drawing::kPathSegments) phase = 0.0;
    const double dx = double{b.x} - a.x;
    const double dy = double{b.y} - a.y;
    const double length = std::hypot(dx, dy);
    // A repeated point in a strip is skipped without touching the phase, so the pattern continues
    // behind it.
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    const auto at = [&](double along) {
      const double f = along / length;
      return cgmath::Point2<float>{static_cast<float>(a.x + dx * f), static_cast<float>(a.y + dy * f)};
    };
    for (double r = 0.0; r < length;) {
      // Steps to the next change between dash and gap or to the end of the piece. With dash 6 and
      // period 10, a length of 13 draws 0 to 6 and 10 to 13 and leaves phase 3, so 3 more are
      // drawn after the corner.
      const double o = std::min(length, r + (phase < dash ? dash - phase : period - phase));
      // Without progress from rounding the loop would never end.
      if (o <= r) break;
      if (phase < dash) {
        pieces.push_back(at(r));
        pieces.push_back(at(o));
      }
      phase = std::fmod(phase + o - r, period);
      r = o;
    }
  }
  return pieces;
}

}  // namespace render::detail
