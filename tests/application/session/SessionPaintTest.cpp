// Painting through the session: the Paint and Pick material tools clicked in the viewport, the paint settings
// they read and fill, material slider drags, and positioning a face's texture from the viewport's menu.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "BuilderShapes.h"
#include "application/session/SessionFrame.h"
#include "model/ComponentDefinition.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/TextureTransforms.h"
#include "model/project/EncodeProject.h"
#include "session/SessionFixture.h"
#include "session/ViewportScript.h"

namespace application::session_test {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;

// A texture turned a quarter and shifted, so that carrying it shows.
const model::UvTransform kTurned{0, 1, 0, -1, 0, 0, 7, 3, 1};

// Root: a face at x 0..1 painted with the textured "Bricks" under kTurned, a bare face at x 3..4, and a closed group
// "box" holding a bare face at x 6..7; a plain "Red" material.
std::vector<uint8_t> PaintProject() {
  // The bytes come from the same encoder that writes projects, so the fixture can open this model
  // through the session's loading path instead of handing over a built one.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Material bricks = builder.AddMaterial("Bricks", {0.6f, 0.3f, 0.2f, 1}, {{{1, 2, 3}, 2.0, 1.0}});
  builder.AddMaterial("Red", {1, 0, 0, 1});
  AddPolygonFace(builder, root, {Square(0, 0, 1)}, bricks, kTurned);
  AddPolygonFace(builder, root, {Square(3, 0, 1)});
  // The definition gets its face first and the group then places it with a default transform, so
  // the face stays at x 6..7, where the tests click.
  const model::ComponentDefinition box = builder.AddComponentDefinition("box");
  AddPolygonFace(builder, box.GetEntities(), {Square(6, 0, 1)});
  builder.AddGroup(root, "box", box, {}, std::nullopt, false);
  auto built = builder.Build();
  // EXPECT is used because the fatal ASSERT forms return without a value and don't compile in a
  // function that returns one.
  EXPECT_TRUE(built.has_value());
  auto bytes = model::project::EncodeProject(*built, std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  return std::move(*bytes);
}

// Loads the painted project into the session and looks straight down on it, so that a click at a
// model point lands on the face lying there. The lookups read the session's model anew at each
// call and therefore show what the last action left.
class SessionPaintTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The load has to be finished before a lookup: the state check makes sure the materials and
    // faces searched later are the project's.
    ASSERT_TRUE(session.OpenSample(PaintProject(), "Paint").has_value());
    FinishLoad();
    ASSERT_EQ(session.GetLoadState(), LoadState::kLoaded);
    // x = 3.5 is the middle of the bare face and also of the whole row from 0 to 7, which puts the
    // faces evenly round the view's centre.
    script.LookDownAt({3.5, 0.5, 0});
  }

  // A name that isn't found fails the test but still returns a material, the first one, because
  // the function must return something. The model must hold at least one.
  model::Material MaterialNamed(const std::string& name) {
    for (const model::Material& material : session.GetModel().GetMaterials()) {
      if (material.GetName() == name) return material;
    }
    ADD_FAILURE() << name;
    return session.GetModel().GetMaterials().front();
  }
  // The root face whose first corner lies at x.
  model::Face RootFace(double x) {
    for (const model::Face& face : session.GetModel().GetRootEntities().GetFaces()) {
      // Takes the first point of the first loop. Exact comparison works because the corners at 0
      // and 3 are whole numbers, which a double holds without rounding.
      if (face.LoopPolygons({}).front().front().x == x) return face;
    }
    ADD_FAILURE() << x;
    return session.GetModel().GetRootEntities().GetFaces().front();
  }
  // The project has a single root group, so the first is the box.
  model::Group Box() { return session.GetModel().GetRootEntities().GetGroups().front(); }
  // Goes through the group's definition and so reads the face's own material, apart from the one
  // set on the group.
  model::Face BoxFace() { return Box().GetDefinition().GetEntities().GetFaces().front(); }

  // Makes Paint the current tool and then gives it a material from the model. A failing ASSERT
  // here leaves only this helper; the test that called it goes on.
  void PaintWith(const std::string& material) {
    ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kPaint}).has_value());
    ASSERT_TRUE(session.Apply(SelectPaintMaterialAction{Id(MaterialNamed(material))}).has_value());
  }
  // Tests compare this with an earlier count, so steps made before that don't matter.
  uint64_t UndoCount() { return session.GetModel().GetUndoCount(); }
  MaterialId Id(const model::Material& material) { return MaterialIdOf(session.GetModel(), material); }

  // The session belongs to the base class and is constructed before this member, which can
  // therefore take it in its initializer.
  ViewportScript script{session};
};

// Clicks the same point twice with the same paint; only the open context differs, and it decides
// whether the group or the face takes the material.
TEST_F(SessionPaintTest, AFaceInAClosedGroupPaintsTheGroupAndInTheOpenGroupTheFace) {
  PaintWith("Red");
  script.ClickAt({6.5, 0.5, 0});
  EXPECT_EQ(Box().GetMaterial(), MaterialNamed("Red"));
  EXPECT_FALSE(BoxFace().GetMaterial().has_value());
  EXPECT_EQ(session.BuildPresentation().undo_name, "Paint");

  // A context is named by the path of instances leading to it, here the root followed by the box.
  auto path = model::InstancePath::Root(session.GetModel())->Append(Box());
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(session.Apply(EnterContextAction{*path}).has_value());
  // Opening the group hands over to Select.
  ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kPaint}).has_value());
  script.ClickAt({6.5, 0.5, 0});
  EXPECT_EQ(BoxFace().GetMaterial(), MaterialNamed("Red"));
}

TEST_F(SessionPaintTest, AFaceThatAlreadyHasThePaintCommitsNothing) {
  PaintWith("Red");
  // Counted after the tool and material are chosen, so the difference comes from the clicks alone.
  const uint64_t before = UndoCount();
  script.ClickAt({3.5, 0.5, 0});
  EXPECT_EQ(RootFace(3).GetMaterial(), MaterialNamed("Red"));
  script.ClickAt({3.5, 0.5, 0});
  // Two clicks give one step: the first paints the face, the second finds Red already there.
  EXPECT_EQ(UndoCount(), before + 1);
  // Edges, and a press that moves away before its release, paint nothing either.
  script.ClickAt({3, 0.5, 0});
  script.Drag(script.PixelOf({1.5, 0.5, 0}), script.PixelOf({3.5, 0.5, 0}));
  EXPECT_EQ(UndoCount(), before + 1);
}

TEST_F(SessionPaintTest, AnAltClickOnATexturedFaceCarriesItsPlacementOntoTheNextFacePainted) {
  ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kPaint}).has_value());
  // With Alt held the click reads the face instead of painting it, and Paint stays the current
  // tool.
  script.Click(script.PixelOf({0.5, 0.5, 0}), kModifierAlt);
  EXPECT_EQ(session.BuildPresentation().paint_material, Id(MaterialNamed("Bricks")));
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPaint);

  script.ClickAt({3.5, 0.5, 0});
  const model::Face painted = RootFace(3);
  EXPECT_EQ(painted.GetMaterial(), MaterialNamed("Bricks"));
  // Both faces lie in one plane: the texture runs on across the gap.
  const cgmath::Vector3<double> up{0, 0, 1};
  // At a single point a wrong turn could be hidden by a matching shift; a second point, away from
  // the first in both x and y, brings the turn in as well.
  for (const cgmath::Point3<double> point : {cgmath::Point3<double>{3.5, 0.5, 0}, {3.1, 0.9, 0}}) {
    // Coordinates are compared rather than the transforms themselves, which leaves room for
    // rounding in the carried placement.
    const auto expected = model::ComputeTextureCoordinates(point, up, kTurned);
    const auto shown = model::ComputeTextureCoordinates(point, up, painted.GetUvTransform());
    EXPECT_NEAR(shown.x, expected.x, 1e-9);
    EXPECT_NEAR(shown.y, expected.y, 1e-9);
  }
}

TEST_F(SessionPaintTest, PickMaterialHandsOverToPaintAfterAPickOrEscape) {
  ASSERT_TRUE(session.Apply(PickPaintMaterialAction{}).has_value());
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPickMaterial);
  script.ClickAt({0.5, 0.5, 0});
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPaint);
  EXPECT_EQ(session.BuildPresentation().paint_material, Id(MaterialNamed("Bricks")));
  // This is the first pick in the session, and it raises the revision to 1.
  EXPECT_EQ(session.BuildPresentation().paint_revision, 1u);

  // A pick on a bare face inside the box picks no material: the next click takes the paint off.
  ASSERT_TRUE(session.Apply(PickPaintMaterialAction{}).has_value());
  script.ClickAt({6.5, 0.5, 0});
  // Paint without a colour stands for no material, which is a valid thing to paint with: the click
  // below clears Bricks from the first face.
  EXPECT_FALSE(session.BuildPresentation().paint_color.has_value());
  script.ClickAt({0.5, 0.5, 0});
  EXPECT_FALSE(RootFace(0).GetMaterial().has_value());

  ASSERT_TRUE(session.Apply(PickPaintMaterialAction{}).has_value());
  script.Key(InputKey::kEscape);
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPaint);
  // The first Escape leaves the pick for Paint; a second one in Paint itself changes nothing, so
  // it doesn't fall through to another tool.
  script.Key(InputKey::kEscape);
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPaint);
}

TEST_F(SessionPaintTest, APlainColourStrokeMakesAMaterialTheNextStrokesReuse) {
  ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kPaint}).has_value());
  // Only a colour is set, with no material behind it yet. The first stroke creates one and makes
  // it the current paint, so the second stroke finds it ready.
  ASSERT_TRUE(session.Apply(SetPaintColorAction{model::Color{0, 0.5f, 0, 1}}).has_value());
  script.ClickAt({3.5, 0.5, 0});
  const std::optional<model::Material> made = RootFace(3).GetMaterial();
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->GetName(), "Paint");
  EXPECT_EQ(session.BuildPresentation().paint_material, Id(*made));
  script.ClickAt({0.5, 0.5, 0});
  // Equality with the material made above shows that the second stroke didn't create another of
  // the same colour.
  EXPECT_EQ(RootFace(0).GetMaterial(), made);
}

TEST_F(SessionPaintTest, ColourAndFinishDragsAreOneUndoStepEach) {
  const model::Material red = MaterialNamed("Red");
  const uint64_t before = UndoCount();
  // The last argument tells whether the edit continues the one before. For 0.9 it is false and
  // opens a step; for 0.8 and 0.7 it is true, so both join that step.
  for (const float red_channel : {0.9f, 0.8f, 0.7f}) {
    ASSERT_TRUE(session.Apply(EditMaterialColorAction{Id(red), {red_channel, 0, 0, 1}, red_channel < 0.85f}));
  }
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_EQ(session.BuildPresentation().undo_name, "Edit material color");
  // The same pattern with 0.55 as the border: 0.6 opens a new step, 0.5 and 0.4 join it. The
  // colour step stays separate.
  for (const double roughness : {0.6, 0.5, 0.4}) {
    ASSERT_TRUE(session.Apply(EditMaterialFinishAction{Id(red), 0, roughness, roughness < 0.55}));
  }
  EXPECT_EQ(UndoCount(), before + 2);
  EXPECT_EQ(session.BuildPresentation().undo_name, "Edit material finish");
  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  // One undo goes back past all three values to the roughness held before the drag, not to 0.5.
  // The material taken at the start still reads the model's present state.
  EXPECT_EQ(red.GetFinish().roughness, 0.7);
  ASSERT_TRUE(session.Apply(UndoAction{}).has_value());
  EXPECT_EQ(red.GetColor(), (model::Color{1, 0, 0, 1}));
}

TEST_F(SessionPaintTest, OnlyAFaceWithATexturedMaterialIsPositioned) {
  ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kPaint}).has_value());
  // The face at x = 3 carries no material. The refusal must also leave the current tool as it was,
  // which the last check covers.
  const document::TaskResult refused = session.Apply(PositionTextureAction{RootFace(3), std::nullopt});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (document::DocumentError{document::DocumentError::kRejected,
                                                      "Only a face with a textured material can be positioned."}));
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPaint);
}

TEST_F(SessionPaintTest, MenuCommandsPositionTheTextureAndEscapeReturnsToTheToolBefore) {
  ASSERT_TRUE(session.Apply(SelectToolAction{tools::ToolKind::kPaint}).has_value());
  // Paint is current when positioning starts, and that is the tool Escape has to bring back below.
  ASSERT_TRUE(session.Apply(PositionTextureAction{RootFace(0), cgmath::Point3<double>{0.5, 0.5, 0}}).has_value());
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPositionTexture);

  const uint64_t before = UndoCount();
  ASSERT_TRUE(session.Apply(TexturePositionCommandAction{4}).has_value());
  EXPECT_EQ(session.BuildPresentation().undo_name, "Position Texture");
  EXPECT_NE(RootFace(0).GetUvTransform(), kTurned);
  // Command 4 altered the transform and command 1 restores it exactly. Each commits its own step,
  // hence two more than before, even though the face ends where it began.
  ASSERT_TRUE(session.Apply(TexturePositionCommandAction{1}).has_value());
  EXPECT_EQ(RootFace(0).GetUvTransform(), kTurned);
  EXPECT_EQ(UndoCount(), before + 2);

  script.Key(InputKey::kEscape);
  EXPECT_EQ(session.CurrentToolKind(), tools::ToolKind::kPaint);
  // Without the texture tool a command does nothing.
  ASSERT_TRUE(session.Apply(TexturePositionCommandAction{4}).has_value());
  EXPECT_EQ(UndoCount(), before + 2);
}

}  // namespace
}  // namespace application::session_test
