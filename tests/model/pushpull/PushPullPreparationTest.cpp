// Tests of preparing a push/pull: the distance limits parallel faces set, the tee junctions a face may sit on, and
// the neighbourhoods that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ValidModel.h"
#include "pushpull/PushPullFixtures.h"
#include "pushpull/detail/ExtrudePlanner.h"

namespace model::detail {

// What a preparation decided, which the public records do not show.
struct ExtrudePlannerTestAccess {
  static bool TeeJunction(const ExtrudePlanner& planner) { return planner.tee_junction_; }
  static const std::set<EntityId>& PartitionFaces(const ExtrudePlanner& planner) { return planner.partition_faces_; }
  static const std::vector<ParallelFace>& ParallelFaces(const ExtrudePlanner& planner) {
    return planner.parallel_faces_;
  }
};

}  // namespace model::detail

namespace model {
namespace pushpull_preparation_test {

using detail::ExtrudePlannerTestAccess;
using test::P3;
using test::pushpull::BoxCorners;
using test::pushpull::BoxFaces;
using test::pushpull::BuildMesh;
using test::pushpull::DividedBox;
using test::pushpull::FaceAtHeight;
using test::pushpull::FaceWithCorners;
using test::pushpull::MeshSpec;
using test::pushpull::Prepare;

// A closed box of height 3 with a larger square 2 above its top and, optionally, a smaller one 1 above covering
// only part of it.
MeshSpec BoxUnderPlates(bool partial_plate) {
  MeshSpec spec{BoxCorners(0, 0, 0, 1, 1, 3), BoxFaces()};
  spec.points.insert(spec.points.end(), {{-1, -1, 5}, {2, -1, 5}, {2, 2, 5}, {-1, 2, 5}});
  spec.faces.push_back({{8, 9, 10, 11}});
  if (partial_plate) {
    spec.points.insert(spec.points.end(), {{0, 0, 4}, {0.5, 0, 4}, {0.5, 1, 4}, {0, 1, 4}});
    spec.faces.push_back({{12, 13, 14, 15}});
  }
  return spec;
}

TEST(PushPullPreparationTest, CoveringParallelFacesLimitTheDistance) {
  const Model model = BuildMesh(BoxUnderPlates(true));
  const Face top = *FaceAtHeight(model, 3, 1);
  auto preparation = Prepare(top);
  ASSERT_TRUE(preparation.has_value()) << preparation.error().message;
  const ExtrusionPreview& limits = (*preparation)->planner.Plan().preview;
  EXPECT_EQ(limits.min_distance, -3.0);
  EXPECT_EQ(limits.max_distance, 2.0);

  std::vector<std::pair<double, bool>> parallel;
  for (const detail::ParallelFace& face : ExtrudePlannerTestAccess::ParallelFaces((*preparation)->planner)) {
    parallel.emplace_back(face.distance, face.covers);
  }
  std::ranges::sort(parallel);
  EXPECT_EQ(parallel, (std::vector<std::pair<double, bool>>{{-3.0, true}, {1.0, false}, {2.0, true}}));
}

TEST(PushPullPreparationTest, FreeStandingFaceHasNoLimits) {
  MeshSpec spec{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, -1, 2}, {2, -1, 2}, {2, 2, 2}, {-1, 2, 2}},
                {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}}};
  const Model model = BuildMesh(spec);
  auto preparation = Prepare(*FaceAtHeight(model, 0, 1));
  ASSERT_TRUE(preparation.has_value()) << preparation.error().message;
  const ExtrusionPreview& limits = (*preparation)->planner.Plan().preview;
  EXPECT_FALSE(limits.min_distance.has_value());
  EXPECT_FALSE(limits.max_distance.has_value());
  ASSERT_EQ(ExtrudePlannerTestAccess::ParallelFaces((*preparation)->planner).size(), 1u);
  EXPECT_TRUE(ExtrudePlannerTestAccess::ParallelFaces((*preparation)->planner).front().covers);
}

// An open box (no bottom) standing on a floor split around its footprint.
MeshSpec BoxOnSplitFloor() {
  MeshSpec spec{BoxCorners(0, 0, 0, 1, 1, 1), {}};
  const std::vector<test::pushpull::FaceRings> box = BoxFaces();
  spec.faces.assign(box.begin() + 1, box.end());
  spec.points.insert(spec.points.end(), {{-2, -2, 0}, {3, -2, 0}, {3, 3, 0}, {-2, 3, 0}});
  spec.faces.push_back({{8, 9, 10, 11}, {0, 3, 2, 1}});  // the floor around the footprint
  spec.faces.push_back({{0, 1, 2, 3}});                  // the footprint, facing up like the floor
  return spec;
}

// A floor split in two by the bottom edge of a lone wall standing on it.
MeshSpec FloorSplitByLoneWall() {
  return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}},
          {{{0, 1, 4, 5}}, {{1, 2, 3, 4}}, {{1, 4, 7, 6}}}};
}

TEST(PushPullPreparationTest, TeeJunctionOutcomes) {
  struct Case {
    std::string name;
    MeshSpec mesh;
    std::vector<P3> face;
    bool tee_kept;
    size_t partitions;
  };
  const std::vector<Case> cases{
      {"floor around a closed solid (1)", BoxOnSplitFloor(), {{-2, -2, 0}, {3, -2, 0}, {3, 3, 0}, {-2, 3, 0}}, true, 0},
      {"footprint of a solid on a floor (2)",
       BoxOnSplitFloor(),
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       false,
       0},
      {"wall of a divided cell (3)", DividedBox(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Model model = BuildMesh(c.mesh);
    auto preparation = Prepare(FaceWithCorners(model, c.face));
    ASSERT_TRUE(preparation.has_value()) << preparation.error().message;
    EXPECT_EQ(ExtrudePlannerTestAccess::TeeJunction((*preparation)->planner), c.tee_kept);
    EXPECT_EQ(ExtrudePlannerTestAccess::PartitionFaces((*preparation)->planner).size(), c.partitions);
  }
}

TEST(PushPullPreparationTest, UnsupportedNeighbourhoodsAreRefused) {
  struct Case {
    std::string name;
    MeshSpec mesh;
    std::vector<P3> face;
    std::string message;
  };
  const std::vector<Case> cases{
      {"floor beside a lone wall",
       FloorSplitByLoneWall(),
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       "extrusion does not support nonmanifold face boundaries outside a closed shell"},
      {"the lone wall itself",
       FloorSplitByLoneWall(),
       {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
       "extrusion does not support nonmanifold face boundaries"},
      {"a coplanar face over part of the face",
       {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},
        {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}}},
       {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
       "extrusion source overlaps another coplanar face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Model model = BuildMesh(c.mesh);
    auto preparation = Prepare(FaceWithCorners(model, c.face));
    ASSERT_FALSE(preparation.has_value());
    EXPECT_EQ(preparation.error().code, ModelError::kGeometry);
    EXPECT_EQ(preparation.error().message, c.message);
  }
}

TEST(PushPullPreparationTest, TransformsThatCannotCarryTheFaceAreRefused) {
  const Model model = BuildMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  const Face face = model.GetRootEntities().GetFaces().front();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto with_nan = face.PrepareExtrusion(cgmath::Affine3<double>({nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}));
  ASSERT_FALSE(with_nan.has_value());
  EXPECT_EQ(with_nan.error().code, ModelError::kInvalidArgument);
  EXPECT_EQ(with_nan.error().message, "extrusion transform must be finite");
  auto flat = face.PrepareExtrusion(cgmath::Affine3<double>::Scaling(1, 0, 1));
  ASSERT_FALSE(flat.has_value());
  EXPECT_EQ(flat.error().message, "extrusion transform must be finite and invertible");
}

}  // namespace pushpull_preparation_test
}  // namespace model
