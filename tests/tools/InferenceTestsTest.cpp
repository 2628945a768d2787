/*
 * Runs two predicates over hand-made viewport input points: one accepts point and edge inferences,
 * the other point inferences alone. The fixture builds a one-face model, turns an inference type
 * into an inference with the payload it needs, and packs a list of these into a point marked
 * valid. No view or pointer event takes part, so the outcome depends just on the listed types.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "detail/InputPointData.h"
#include "model/Model.h"
#include "tools/InferenceTests.h"
#include "viewport/InputPoint.h"

namespace {

using viewport::InferenceType;
using viewport::InputPoint;
using viewport::detail::Inference;

// A unit square face, so that points can carry an On Face inference.
class InferenceTestsTest : public testing::Test {
 protected:
  InferenceTestsTest() {
    model::ModelBuilder builder;
    face_ = model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model_.emplace(std::move(*built));
    // The path is taken from model_ after the built model has moved there, so it belongs to the
    // member and not to the local result.
    root_ = *model::InstancePath::Root(*model_);
  }

  // Types that refer to a frame, face, line or snap get a matching payload; the rest, such as
  // Square or Center, are built from the type alone.
  Inference Of(InferenceType type) const {
    switch (type) {
      case InferenceType::Origin:
        return Inference(type, viewport::detail::InferredFrame{*root_, {}});
      case InferenceType::OnFace:
        return Inference(type, viewport::detail::InferredFace{*face_, *root_->AttachLeaf(*face_), {}, {0, 0, 1}});
      case InferenceType::OnLine:
      case InferenceType::OnRedAxis:
      case InferenceType::OnSection:
        return Inference(type, viewport::detail::InferredLine{{}, {1, 0, 0}});
      case InferenceType::Snap:
        return Inference(type, viewport::detail::InferredSnap{"Plugin point"});
      default:
        return Inference(type);
    }
  }

  InputPoint PointWith(const std::vector<InferenceType>& types) const {
    viewport::detail::InputPointData data;
    data.valid = true;
    for (const InferenceType type : types) data.inferences.push_back(Of(type));
    InputPoint point;
    point.TakeData(std::move(data));
    return point;
  }

  std::optional<model::Model> model_;
  std::optional<model::Face> face_;
  std::optional<model::InstancePath> root_;
};

TEST_F(InferenceTestsTest, PointAndEdgeSnapsCountButFacesAxesAndShapesDoNot) {
  struct Case {
    std::vector<InferenceType> types;
    bool point_or_edge;
    bool point;
  };
  // Snap and OnLine are the rows that tell the predicates apart: they count as point or edge, but
  // not as point. No row has point true with point_or_edge false.
  const std::vector<Case> cases = {
      {{}, false, false},
      {{InferenceType::OnFace}, false, false},
      {{InferenceType::Snap}, true, false},
      {{InferenceType::OnLine}, true, false},
      {{InferenceType::OnRedAxis, InferenceType::Square, InferenceType::Parallel}, false, false},
      {{InferenceType::Center}, true, true},
      {{InferenceType::ArcMidpoint}, true, true},
      {{InferenceType::ComponentOrigin}, true, true},
      {{InferenceType::Origin}, true, true},
      {{InferenceType::GuidePoint}, true, true},
      // A later point inference counts too: both tests look at every inference of the point.
      {{InferenceType::OnFace, InferenceType::OnRedAxis, InferenceType::Center}, true, true},
      {{InferenceType::TangentToBothEdges, InferenceType::OnSection}, false, false},
  };
  for (const Case& c : cases) {
    const InputPoint point = PointWith(c.types);
    SCOPED_TRACE(testing::PrintToString(point.InferenceTypes()));
    EXPECT_EQ(tools::HasPointOrEdgeInference(point), c.point_or_edge);
    EXPECT_EQ(tools::HasPointInference(point), c.point);
  }
}

}  // namespace
