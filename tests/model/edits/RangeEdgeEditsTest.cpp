// Pasting and extruding several faces at once at the edge of the coordinate range, in a plane tilted on all three
// axes: the geometry lands within the point tolerance at the edge, and just beyond it the entry refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "ValidModel.h"
#include "model/DrawingElement.h"
#include "model/EdgeInsertionResult.h"
#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/MultiFaceExtrusion.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

namespace model::test {
namespace {

using Affine = cgmath::Affine3<double>;
using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// kU is perpendicular to kNormal because 1*2 + 2*(-1) + 3*0 = 0, so kNormal, kU and kV form a
// right-handed unit frame. Points built as multiples of kU and kV therefore stay in a plane whose
// normal is kNormal. A change to one vector must keep that dot product at zero, or the distances
// checked below stop being true lengths.
const V3 kNormal = cgmath::Normalized(V3{1, 2, 3});
const V3 kU = cgmath::Normalized(V3{2, -1, 0});
const V3 kV = cgmath::Cross(kNormal, kU);
const FaceFill kFill{.fill = true, .accept = {}, .fill_from_existing = true};

// Takes the start of each edge use in the outer loop, so every corner comes once, with no repeated
// closing point, and holes are left out.
std::vector<P3> Corners(const Face& face) {
  std::vector<P3> corners;
  for (const EdgeUse& use : face.GetOuterLoop().GetEdgeUses()) corners.push_back(use.GetStart().GetPosition());
  return corners;
}

// The largest coordinate magnitude among the points.
double Reach(const std::vector<P3>& points) {
  double reach = 0;
  for (const P3& p : points) reach = std::max({reach, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  return reach;
}

TEST(RangeEdgeEditsTest, APastedTiltedCircleLandsAtTheEdgeAndNotBeyond) {
  Model model;
  // At 0.4 of the limit the circle fits around the origin, and after the move along x its y and z
  // coordinates stay well inside, so x alone decides the outcome.
  const double radius = 0.4 * kMaxCoordinate;
  std::vector<P3> stroke;
  for (int i = 0; i <= 24; ++i) {
    // The modulo makes point 24 exactly equal to point 0. Without it, sin(2 pi) would be a tiny
    // non-zero number, and scaled by the radius it would leave the closing point off the first
    // one.
    const double angle = 2 * std::numbers::pi * (i % 24) / 24;
    stroke.push_back(P3{0, 0, 0} + radius * std::cos(angle) * kU + radius * std::sin(angle) * kV);
  }
  auto operation = model.BeginOperation("Circle");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.GetRootEntities().AddCurve(*operation, stroke, true, kFill).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const Face circle = model.GetRootEntities().GetFaces().front();
  const std::vector<DrawingElement> selection{circle};
  const auto snapshot = EntitySnapshot::Capture(model.GetRootEntities(), selection);
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().message;

  // Moved along x so that its farthest corner lies a millimetre inside the edge, or a millimetre beyond it.
  const double shift = kMaxCoordinate - Reach(Corners(circle));
  // The order matters: the first pass commits its paste and the second is refused in the same
  // model, so the face count of two below holds for the pass that reaches it.
  for (const double beyond : {-1e-3, 1e-3}) {
    SCOPED_TRACE(beyond);
    // The shift works because the plane reaches farther along x than along y or z, and because 24
    // evenly spaced corners lie symmetrically about the origin. The largest magnitude thus occurs
    // at a positive x too, and moving by shift + beyond puts that corner at kMaxCoordinate +
    // beyond.
    const P3 centre{shift + beyond, 0, 0};
    auto paste = model.BeginOperation("Paste");
    ASSERT_TRUE(paste.has_value());
    const auto pasted = model.GetRootEntities().PasteEntities(*paste, *snapshot, Affine::Translation(centre - P3{}));
    if (beyond > 0) {
      ASSERT_FALSE(pasted.has_value());
      EXPECT_EQ(pasted.error().message, "resulting vertex position is outside the supported range");
      paste->Abort();
      continue;
    }
    ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
    ASSERT_TRUE(paste->Commit().has_value());
    const std::vector<Face> faces = model.GetRootEntities().GetFaces();
    ASSERT_EQ(faces.size(), 2u);
    for (const P3& corner : Corners(faces.back())) {
      // Distance from the plane and distance from the centre together pin each corner to the
      // tilted circle; either one alone would accept a corner that had drifted.
      EXPECT_NEAR(cgmath::Dot(corner - centre, kNormal), 0, kLengthTolerance);
      EXPECT_NEAR(cgmath::Distance(corner, centre), radius, kLengthTolerance);
    }
    ExpectValidModel(model);
  }
}

TEST(RangeEdgeEditsTest, TwoTiltedFacesExtrudeTogetherToTheEdgeAndNotBeyond) {
  const double r = kMaxCoordinate;
  const P3 base{0.5 * r, -0.5 * r, 0.5 * r};
  const V3 along = 0.2 * r * kU;
  const V3 across = 0.1 * r * kV;
  const std::vector<P3> outline{base, base + along, base + along + across, base + across, base};
  // Builds a fresh model for each pass, so the first extrusion can't influence the second. The
  // added edge joins the midpoints of two opposite sides and splits the rectangle into two faces.
  // The checks are EXPECT because ASSERT can't be used in a lambda that returns a value.
  const auto build = [&] {
    Model model;
    auto operation = model.BeginOperation("Faces");
    EXPECT_TRUE(operation.has_value());
    const Entities root = model.GetRootEntities();
    EXPECT_TRUE(root.AddCurve(*operation, outline, false, kFill).has_value());
    EXPECT_TRUE(
        root.AddEdge(*operation, base + 0.5 * along, base + 0.5 * along + across, std::nullopt, kFill).has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    EXPECT_EQ(root.GetFaces().size(), 2u);
    return model;
  };
  // The distance along the normal at which the first moved corner reaches the edge.
  double reach = std::numeric_limits<double>::infinity();
  for (const P3& corner : outline) {
    for (const auto& [p, n] :
         {std::pair{corner.x, kNormal.x}, std::pair{corner.y, kNormal.y}, std::pair{corner.z, kNormal.z}}) {
      // A positive normal component heads for +r and a negative one for -r; a zero one never gets
      // there and would divide by zero. Here z decides: the corner at base has z = 0.5r and
      // kNormal.z is about 0.802, so reach is about 0.5r / 0.802 = 0.624r.
      if (n != 0) reach = std::min(reach, ((n > 0 ? r : -r) - p) / n);
    }
  }
  for (const double beyond : {-1e-3, 1e-3}) {
    SCOPED_TRACE(beyond);
    Model model = build();
    const Entities root = model.GetRootEntities();
    const std::vector<Face> faces = root.GetFaces();
    const double distance = reach + beyond;
    // Reach was measured along kNormal, but the faces may point the other way, so the distance is
    // negated when the first face's normal opposes it.
    const double sign = cgmath::Dot(*faces.front().GetNormal(), kNormal) > 0 ? 1 : -1;
    const auto plan = root.PlanFaceExtrusion(faces, sign * distance, false, Affine(), std::nullopt);
    if (beyond > 0) {
      // The refusal comes from planning, before an operation has been opened, so there is nothing
      // to abort.
      ASSERT_FALSE(plan.has_value());
      EXPECT_EQ(plan.error().message, CoordinateRangeMessage("extruded geometry"));
      continue;
    }
    ASSERT_TRUE(plan.has_value()) << plan.error().message;
    auto operation = model.BeginOperation("Extrude");
    ASSERT_TRUE(operation.has_value());
    const auto moved = ApplyFaceExtrusionPlan(root, *operation, *plan);
    ASSERT_TRUE(moved.has_value()) << moved.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_EQ(moved->size(), 2u);
    for (const Face& face : *moved) {
      // Both sides of the rectangle are perpendicular to kNormal, so every moved corner has the
      // same offset from base along it, whichever face it belongs to.
      for (const P3& corner : Corners(face)) EXPECT_NEAR(cgmath::Dot(corner - base, kNormal), distance, 1e-9);
    }
    ExpectValidModel(model);
  }
}

}  // namespace
}  // namespace model::test
