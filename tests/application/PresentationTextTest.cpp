/*
 * Pins the exact strings that the presentation text helpers return for a path, a window title and
 * a selection. Two of the tests run tables of cases through EXPECT_EQ, which carries on after a
 * failing row, and the title test spells out its calls. The selection test first builds a model,
 * because the summary counts real elements by kind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RelatedScene.h"
#include "application/presentation/PresentationText.h"
#include "model/LinearDimension.h"
#include "model/Text.h"

namespace application::test {
namespace {

TEST(PresentationTextTest, FileNameIsThePathsOwnLastComponent) {
  struct Case {
    std::filesystem::path path;
    std::string expected;
  };
  // Covers the empty path, absolute and relative paths, and text outside ASCII: the last row's
  // U+00E4 must come back as the two UTF-8 bytes C3 A4.
  const std::vector<Case> cases{
      {"", ""},
      {"/home/ann/house.qvl", "house.qvl"},
      {"relative/shed.qvl", "shed.qvl"},
      // A backslash is part of a file name on this system.
      {"/home/ann/back\\slash.qvl", "back\\slash.qvl"},
      {std::filesystem::path(u8"/home/ann/g\u00e4rten.qvl"), "g\xc3\xa4rten.qvl"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameUtf8(c.path), c.expected) << c.path;
}

TEST(PresentationTextTest, WindowTitleNamesTheSavedDocumentAndMarksChanges) {
  // The change mark comes last in the title, after the file name if there is one.
  EXPECT_EQ(WindowTitle("", false, false), "Quarvel");
  EXPECT_EQ(WindowTitle("", false, true), "Quarvel *");
  EXPECT_EQ(WindowTitle("house.qvl", true, false), "Quarvel - house.qvl");
  EXPECT_EQ(WindowTitle("house.qvl", true, true), "Quarvel - house.qvl *");
}

TEST(PresentationTextTest, SelectionSummaryCountsKindsInTableOrder) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Face face = model::test::AddPolygonFace(builder, root, {model::test::Square(0, 0, 1)});
  const model::Face second_face = model::test::AddPolygonFace(builder, root, {model::test::Square(2, 0, 1)});
  const model::Face third_face = model::test::AddPolygonFace(builder, root, {model::test::Square(4, 0, 1)});
  const model::ComponentDefinition definition = builder.AddComponentDefinition("box");
  const model::Group group = builder.AddGroup(root, "", definition, {}, std::nullopt, false);
  const model::ComponentInstance instance = builder.AddComponentInstance(root, "", definition, {}, std::nullopt, false);
  const model::Guide guide = builder.AddGuide(root, {0, 0, 3}, {1, 0, 0}, false);
  model::TextStyle style;
  const model::Text text = builder.AddText(root, "note", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, style);
  const model::LinearDimension dimension = builder.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "", false);
  const model::SectionPlane plane = builder.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "cut", "A", false, false);
  // The built model stays in scope to the end of the test, so it outlives the handles that the
  // cases use.
  const auto built = builder.Build();
  ASSERT_TRUE(built.has_value());
  const model::Edge edge = face.GetOuterLoop().GetEdgeUses().front().GetEdge();

  struct Case {
    std::vector<model::DrawingElement> elements;
    std::string expected;
  };
  // The row with eight kinds passes them in exactly the reverse of the expected order, so a
  // summary that followed the input would fail. An element listed twice counts twice, and "other"
  // has no plural form.
  const std::vector<Case> cases{
      {{}, ""},
      {{edge, face, second_face, third_face}, "3 faces, 1 edge"},
      {{group}, "1 group"},
      {{plane, dimension, text, guide, instance, group, edge, face},
       "1 face, 1 edge, 1 group, 1 component, 1 guide, 1 text label, 1 dimension, 1 section plane"},
      {{instance, instance, text, text, dimension, dimension, plane, plane},
       "2 components, 2 text labels, 2 dimensions, 2 section planes"},
      // A definition is of no counted kind.
      {{definition}, "1 other"},
      {{group, definition, definition}, "1 group, 2 other"},
  };
  for (const Case& c : cases) EXPECT_EQ(SummarizeSelection(c.elements), c.expected);
}

}  // namespace
}  // namespace application::test
