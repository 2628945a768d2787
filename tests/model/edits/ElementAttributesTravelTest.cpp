// The layer, material, texture placement and plugin data of an edge and a face are kept apart from the records of
// the many elements that have none: they must travel with the element through every edit that copies, moves or
// rebuilds it, and through undo, redo, save and open.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/Vertex.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace model::element_attributes_travel_test {
namespace {

using Affine = cgmath::Affine3<double>;
using Point3 = cgmath::Point3<double>;

constexpr UvTransform kPlacement{2, 0, 0.25, 0, 2, 0.5, 0, 0, 1};

bool Near(const Point3& a, const Point3& b) {
  return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

// The face of `context` whose outer loop starts its square at `corner` (the unit square's lowest corner).
std::optional<Face> FaceAt(const Entities& context, const Point3& corner) {
  for (const Face& face : context.GetFaces()) {
    const std::vector<std::vector<Point3>> loops = face.LoopPolygons(Affine());
    for (const Point3& point : loops.front()) {
      if (Near(point, corner)) return face;
    }
  }
  return std::nullopt;
}

// The edge of `context` between the two points, either way round.
std::optional<Edge> EdgeAt(const Entities& context, const Point3& a, const Point3& b) {
  for (const Edge& edge : context.GetEdges()) {
    const Point3 start = edge.GetStart().GetPosition();
    const Point3 end = edge.GetEnd().GetPosition();
    if ((Near(start, a) && Near(end, b)) || (Near(start, b) && Near(end, a))) return edge;
  }
  return std::nullopt;
}

// The texture coordinates the marked square shows at its centre; a copy moved elsewhere shows the same there, since
// its placement moves with it.
cgmath::Point2<double> CentreTexturePoint(const Face& face, const Point3& corner) {
  return face.GetTextureCoordinates({corner.x + 0.5, corner.y + 0.5, corner.z});
}

// Checks the marks on the square at `corner` in `context`: its face and its bottom edge carry them all.
void ExpectMarkedSquare(const Entities& context, const Point3& corner, const cgmath::Point2<double>& centre_uv) {
  const std::optional<Face> face = FaceAt(context, corner);
  const std::optional<Edge> edge = EdgeAt(context, corner, {corner.x + 1, corner.y, corner.z});
  ASSERT_TRUE(face.has_value());
  ASSERT_TRUE(edge.has_value());
  ASSERT_TRUE(face->GetLayer().has_value());
  EXPECT_EQ(face->GetLayer()->GetName(), "Marks");
  ASSERT_TRUE(face->GetMaterial().has_value());
  EXPECT_EQ(face->GetMaterial()->GetName(), "Red");
  ASSERT_TRUE(face->GetUvTransform().has_value());
  const cgmath::Point2<double> centre = CentreTexturePoint(*face, corner);
  EXPECT_NEAR(centre.x, centre_uv.x, 1e-9);
  EXPECT_NEAR(centre.y, centre_uv.y, 1e-9);
  EXPECT_EQ(face->GetPluginData("survey"), "face");
  ASSERT_TRUE(edge->GetLayer().has_value());
  EXPECT_EQ(edge->GetLayer()->GetName(), "Marks");
  ASSERT_TRUE(edge->GetMaterial().has_value());
  EXPECT_EQ(edge->GetMaterial()->GetName(), "Red");
  EXPECT_EQ(edge->GetPluginData("survey"), "edge");
}

class ElementAttributesTravel : public testing::Test {
 protected:
  void SetUp() override {
    Edit("Mark", [&](const ModelOperation& op) {
      const std::vector<Point3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
      const std::vector<MeshPolygon> polygons = {{.indices = {0, 1, 2, 3}, .material = std::nullopt}};
      auto faces = Root().AddMesh(op, points, polygons, {});
      ASSERT_TRUE(faces.has_value());
      auto layer = model_.CreateLayer(op, "Marks", {0.2f, 0.4f, 0.6f, 1.0f});
      auto material = model_.CreateMaterial(op, "Red", {1.0f, 0.0f, 0.0f, 1.0f}, std::nullopt);
      ASSERT_TRUE(layer.has_value());
      ASSERT_TRUE(material.has_value());
      const Face face = faces->front();
      const Edge edge = *EdgeAt(Root(), {0, 0, 0}, {1, 0, 0});
      for (const DrawingElement& element : {DrawingElement(face), DrawingElement(edge)}) {
        ASSERT_TRUE(element.SetLayer(op, *layer).has_value());
        ASSERT_TRUE(element.SetMaterial(op, *material).has_value());
      }
      ASSERT_TRUE(face.SetUvTransform(op, kPlacement).has_value());
      centre_uv_ = CentreTexturePoint(face, {0, 0, 0});
      ASSERT_TRUE(face.SetGeometryPluginData(op, "survey", "face").has_value());
      ASSERT_TRUE(edge.SetGeometryPluginData(op, "survey", "edge").has_value());
    });
  }

  Entities Root() const { return model_.GetRootEntities(); }
  void ExpectMarked(const Entities& context, const Point3& corner) const {
    ExpectMarkedSquare(context, corner, centre_uv_);
  }
  Face Square() const { return *FaceAt(Root(), {0, 0, 0}); }

  template <typename Body>
  void Edit(const char* name, Body body) {
    auto operation = model_.BeginOperation(name);
    ASSERT_TRUE(operation.has_value());
    body(*operation);
    test::ExpectValidModel(model_);
    ASSERT_TRUE(operation->Commit().has_value());
  }

  Model model_;
  cgmath::Point2<double> centre_uv_;  // what the original square shows at its centre
};

TEST_F(ElementAttributesTravel, SurviveUndoAndRedoOfTheirSetting) {
  ExpectMarked(Root(), {0, 0, 0});
  ASSERT_TRUE(model_.Undo().has_value());
  EXPECT_TRUE(Root().GetFaces().empty());
  ASSERT_TRUE(model_.Redo().has_value());
  ExpectMarked(Root(), {0, 0, 0});
}

TEST_F(ElementAttributesTravel, TravelWithCopiesAndTheirUndoAndRedo) {
  Edit("Copy", [&](const ModelOperation& op) {
    const std::vector<DrawingElement> square = {Square()};
    ASSERT_TRUE(Root().CopyEntities(op, square, Affine::Translation({5, 0, 0})).has_value());
  });
  ExpectMarked(Root(), {5, 0, 0});
  ASSERT_TRUE(model_.Undo().has_value());
  EXPECT_FALSE(FaceAt(Root(), {5, 0, 0}).has_value());
  ASSERT_TRUE(model_.Redo().has_value());
  ExpectMarked(Root(), {5, 0, 0});
  ExpectMarked(Root(), {0, 0, 0});
}

TEST_F(ElementAttributesTravel, TravelWithAPaste) {
  const std::vector<DrawingElement> square = {Square()};
  auto snapshot = EntitySnapshot::Capture(Root(), square);
  ASSERT_TRUE(snapshot.has_value());
  Edit("Paste", [&](const ModelOperation& op) {
    ASSERT_TRUE(Root().PasteEntities(op, *snapshot, Affine::Translation({0, 5, 0})).has_value());
  });
  ExpectMarked(Root(), {0, 5, 0});
}

TEST_F(ElementAttributesTravel, TravelIntoAGroupAndOutWithAnExplode) {
  std::optional<Group> group;
  Edit("Group", [&](const ModelOperation& op) {
    const std::vector<DrawingElement> square = {Square()};
    auto made = Root().MakeGroup(op, square);
    ASSERT_TRUE(made.has_value());
    group = *made;
  });
  ASSERT_TRUE(group.has_value());
  ExpectMarked(group->GetDefinition().GetEntities(), {0, 0, 0});
  Edit("Explode", [&](const ModelOperation& op) {
    const std::vector<DrawingElement> containers = {*group};
    ASSERT_TRUE(Root().Explode(op, containers).has_value());
  });
  ExpectMarked(Root(), {0, 0, 0});
  ASSERT_TRUE(model_.Undo().has_value());
  ExpectMarked(group->GetDefinition().GetEntities(), {0, 0, 0});
  ASSERT_TRUE(model_.Redo().has_value());
  ExpectMarked(Root(), {0, 0, 0});
}

TEST_F(ElementAttributesTravel, SurviveSaveAndOpen) {
  auto bytes = project::EncodeProject(model_, std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  auto opened = project::DecodeProject(*bytes);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  ExpectMarked(opened->model.GetRootEntities(), {0, 0, 0});
  // The opened model counts the plugin data it holds as the saved one did.
  EXPECT_EQ(opened->model.GetPluginDataBytes("survey"), model_.GetPluginDataBytes("survey"));
  EXPECT_EQ(model_.GetPluginDataBytes("survey"), std::string("face").size() + std::string("edge").size());
}

}  // namespace
}  // namespace model::element_attributes_travel_test
