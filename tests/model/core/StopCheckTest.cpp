// Tests of the thread's stop check: how often it is asked, how checks nest, and long calls that fail with
// StoppedError() and leave the model as it was once their operation rolls back.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/StopCheck.h"

namespace model {
namespace {

// Counts how often it was asked and says stop from the `stop_at`-th time on (never when 0).
struct Asker {
  int asked = 0;
  int stop_at = 0;
  static bool Ask(void* data) {
    auto& asker = *static_cast<Asker*>(data);
    ++asker.asked;
    return asker.stop_at != 0 && asker.asked >= asker.stop_at;
  }
};

TEST(StopCheckTest, AskedOnTheFirstCallThenEvery256th) {
  EXPECT_FALSE(StopRequested()) << "no check installed";
  Asker asker;
  {
    StopCheck check(Asker::Ask, &asker);
    for (int i = 0; i < 513; ++i) EXPECT_FALSE(StopRequested());
    EXPECT_EQ(asker.asked, 3);  // calls 1, 257 and 513
    asker.stop_at = 4;
    for (int i = 0; i < 255; ++i) EXPECT_FALSE(StopRequested());
    EXPECT_TRUE(StopRequested());
    // Once asked to stop, the answer stays without asking again.
    EXPECT_TRUE(StopRequested());
    EXPECT_EQ(asker.asked, 4);
  }
  EXPECT_FALSE(StopRequested()) << "the check ended with its scope";
}

TEST(StopCheckTest, AnInnerCheckRulesUntilItEndsAndOtherThreadsHaveNone) {
  Asker outer{.stop_at = 1};
  Asker inner;
  StopCheck outer_check(Asker::Ask, &outer);
  {
    StopCheck inner_check(Asker::Ask, &inner);
    EXPECT_FALSE(StopRequested());
    bool elsewhere = true;
    std::thread([&] { elsewhere = StopRequested(); }).join();
    EXPECT_FALSE(elsewhere);
  }
  EXPECT_TRUE(StopRequested());
  EXPECT_EQ(inner.asked, 1);
  EXPECT_EQ(outer.asked, 1);
}

TEST(StopCheckTest, AStoppedMeshOrCurveFailsAndRollsBack) {
  Model model;
  // A strip of 2,000 triangles, planned one by one before anything is written.
  std::vector<cgmath::Point3<double>> points;
  std::vector<MeshPolygon> polygons;
  for (uint32_t i = 0; i <= 1000; ++i) {
    points.push_back({static_cast<double>(i), 0, 0});
    points.push_back({static_cast<double>(i), 1, 0});
  }
  for (uint32_t i = 0; i < 1000; ++i) {
    polygons.push_back({{2 * i, 2 * i + 2, 2 * i + 1}, std::nullopt});
    polygons.push_back({{2 * i + 1, 2 * i + 2, 2 * i + 3}, std::nullopt});
  }
  Asker asker{.stop_at = 2};
  {
    StopCheck check(Asker::Ask, &asker);
    auto operation = model.BeginOperation("Mesh");
    ASSERT_TRUE(operation.has_value());
    const auto added = model.GetRootEntities().AddMesh(*operation, points, polygons, {});
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), StoppedError());
    operation->Abort();
  }
  EXPECT_TRUE(model.GetRootEntities().GetFaces().empty());
  EXPECT_TRUE(model.GetRootEntities().GetEdges().empty());

  // A curve is inserted segment by segment; a check that says stop at once takes the whole stroke back.
  Asker at_once{.stop_at = 1};
  {
    StopCheck check(Asker::Ask, &at_once);
    auto operation = model.BeginOperation("Curve");
    ASSERT_TRUE(operation.has_value());
    const std::vector<cgmath::Point3<double>> curve = {{0, 5, 0}, {1, 6, 0}, {2, 5, 0}, {3, 6, 0}};
    const auto drawn = model.GetRootEntities().AddCurve(*operation, curve, false, {});
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error(), StoppedError());
    operation->Abort();
  }
  EXPECT_TRUE(model.GetRootEntities().GetEdges().empty());
}

}  // namespace
}  // namespace model
