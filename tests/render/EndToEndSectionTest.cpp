// Hidden geometry and section cuts end to end: the hidden pattern, clipped halves and the grey section fill.
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EndToEndFixture.h"
#include "SolidShapes.h"
#include "model/ComponentDefinition.h"
#include "model/ModelBuilder.h"

namespace {

using end_to_end::At;
using end_to_end::EndToEndTest;
using end_to_end::kViewSize;
using end_to_end::Near;
using gfx_test::Rgba;

class EndToEndSectionTest : public EndToEndTest {};

TEST_F(EndToEndSectionTest, HiddenFaceOrGroupShowsOnlyAsItsPatternWhileShown) {
  struct Case {
    const char* name;
    bool in_hidden_group;
  };
  for (const Case& c : {Case{"hidden face", false}, Case{"face in a hidden group", true}}) {
    SCOPED_TRACE(c.name);
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const model::ComponentDefinition contents = builder.AddComponentDefinition("contents");
    const model::Entities context = c.in_hidden_group ? contents.GetEntities() : root;
    model::test::SolidShapes(builder, context).AddFace({model::test::Square(-1, -1, 2)}, !c.in_hidden_group);
    if (c.in_hidden_group) builder.AddGroup(root, "", contents, {}, std::nullopt, true);
    const model::Model model = end_to_end::BuildModel(builder);
    Upload(model);
    drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
    const std::vector<uint8_t> sky = Render(frame);
    frame.hidden_geometry = !c.in_hidden_group;
    frame.hidden_objects = c.in_hidden_group;
    const std::vector<uint8_t> shown = Render(frame);

    // One 2 x 2 block of every 4 x 4, counted from the bottom-left pixel, survives.
    for (int y = 28; y < 36; ++y) {
      for (int x = 28; x < 36; ++x) {
        const int from_bottom = kViewSize - 1 - y;
        const bool kept = x % 4 < 2 && from_bottom % 4 < 2;
        EXPECT_EQ(At(shown, x, y) != At(sky, x, y), kept) << x << ", " << y;
      }
    }
  }
}

// A 2 x 2 x 2 box around the origin, cut at z = 0 by a plane that keeps its lower half.
model::Model SectionBox() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  model::test::SolidShapes(builder, root).AddBox({-1, -1, -1}, {1, 1, 1});
  builder.AddSectionPlane(root, {0, 0, 0}, {0, 0, -1}, "cut", "A", true, false);
  return end_to_end::BuildModel(builder);
}

TEST_F(EndToEndSectionTest, SectionCutsClipTheBoxAndFillItsCut) {
  const model::Model model = SectionBox();
  Upload(model);
  // Lit white faces under the headlight seen head-on, and the cut's fill of grey 0.25.
  const Rgba face{241, 241, 241, 255};
  const Rgba fill{64, 64, 64, 255};
  struct Case {
    std::string name;
    bool cuts;
    bool fill;
    int32_t face_style;
    Rgba centre;
  };
  const std::vector<Case> cases{
      {"no cuts: the top face", false, true, 0, face},
      {"cut and filled", true, true, 0, fill},
      // Through the open cut onto the inside of the bottom face.
      {"cut without fill", true, false, 0, face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing::FrameSnapshot frame = Frame(model, {0, 0, 10});
    frame.section_cuts = c.cuts;
    frame.section_fill = c.fill;
    frame.face_style = c.face_style;
    const std::vector<uint8_t> pixels = Render(frame);
    EXPECT_TRUE(Near(At(pixels, kViewSize / 2, kViewSize / 2), c.centre)) << At(pixels, kViewSize / 2, kViewSize / 2);
  }

  // From the side, the upper half of the box is gone while cuts are on.
  drawing::FrameSnapshot side = Frame(model, {10, 0, 0}, {0, 0, 0}, {0, 0, 1});
  side.section_cuts = false;
  const std::vector<uint8_t> whole = Render(side);
  side.section_cuts = true;
  const std::vector<uint8_t> cut = Render(side);
  const model::Model empty;
  Upload(empty);
  const std::vector<uint8_t> sky = Render(Frame(empty, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}));
  // Rows 27 and 37 see the side face half a unit above and below the cut.
  EXPECT_TRUE(Near(At(whole, kViewSize / 2, 27), face)) << At(whole, kViewSize / 2, 27);
  EXPECT_EQ(At(cut, kViewSize / 2, 27), At(sky, kViewSize / 2, 27));
  EXPECT_TRUE(Near(At(cut, kViewSize / 2, 37), face)) << At(cut, kViewSize / 2, 37);
}

}  // namespace
