// The patch that closes a corner where three beveled edges meet: one flat triangle for straight cuts, a triangle
// grid between the three cut arcs for fillets, pushed onto the rolling ball's sphere when the fillets share it.
#include <array>
#include <span>
#include <vector>

#include "solids/detail/BevelPlanner.h"

namespace model::detail {

namespace {

constexpr double kPatchSameCentre = 1e-8;
constexpr double kPatchThird = 0.3333333333333333;

Point3 PatchInterpolate(const Point3& from, const Point3& to, double fraction) {
  return from + (to - from) * fraction;
}

}  // namespace

// Side k runs from the meeting point on face k to the one on face k + 1. Grid point (j, a) lies on side 0 when
// j + a = count, on side 1 when j = 0, and on side 2 when a = 0; (0, 0) is the meeting point on face 2.
void BevelPlanner::BuildCornerPatch(const std::array<BevelProfilePoints, 3>& sides, std::span<const Point3> centres,
                                    const FaceRecord& record) {
  const auto count = static_cast<size_t>(Count());
  const BevelProfilePoints& q0 = sides[0];
  const BevelProfilePoints& q1 = sides[1];
  const BevelProfilePoints& q2 = sides[2];
  const bool spherical = centres.size() == 3 && cgmath::Distance(centres[1], centres[0]) < kPatchSameCentre &&
                         cgmath::Distance(centres[2], centres[0]) < kPatchSameCentre;

  std::vector<std::vector<BevelPoint>> grid(count + 1);
  for (size_t j = 0; j <= count; ++j) {
    for (size_t a = 0; a + j <= count; ++a) {
      if (j + a == count) {
        grid[j].push_back(q0[a]);
      } else if (j == 0) {
        grid[j].push_back(q1[count - a]);
      } else if (a == 0) {
        grid[j].push_back(q2[j]);
      } else {
        const auto dj = static_cast<double>(j);
        const auto da = static_cast<double>(a);
        const auto dn = static_cast<double>(count);
        const Vector3 sum =
            cgmath::AsVector(PatchInterpolate(q1[count - a].position, q0[a].position, dj / (dn - da))) +
            cgmath::AsVector(PatchInterpolate(q2[j].position, q0[count - j].position, da / (dn - dj))) +
            cgmath::AsVector(PatchInterpolate(q2[j + a].position, q1[count - j - a].position, da / (dj + da)));
        Point3 p = cgmath::AsPoint(sum * kPatchThird);
        if (spherical) p = centres[0] + options_.distance * cgmath::Normalized(p - centres[0]);
        grid[j].push_back({p, {}, false});
      }
    }
  }

  BevelFace face{{}, record, true, false};
  for (size_t j = 0; j < count; ++j) {
    for (size_t a = 0; a + j < count; ++a) {
      AddPatchTriangle(face, grid[j][a], grid[j + 1][a], grid[j][a + 1]);
      if (j + a + 2 <= count) AddPatchTriangle(face, grid[j + 1][a], grid[j + 1][a + 1], grid[j][a + 1]);
    }
  }
  new_faces_.push_back(std::move(face));
}

void BevelPlanner::AddPatchTriangle(BevelFace& face, const BevelPoint& a, const BevelPoint& b, const BevelPoint& c) {
  face.loops.push_back({a, b, c});
  if (options_.profile != BevelProfile::kFillet || Count() < 2) return;
  smooth_segments_.insert(MakePointSegment(a.position, b.position));
  smooth_segments_.insert(MakePointSegment(b.position, c.position));
  smooth_segments_.insert(MakePointSegment(a.position, c.position));
}

}  // namespace model::detail
