/*
 * Checks how a cursor is chosen and how that choice becomes something a window can show. One table
 * feeds ChooseCursor with the loading state, the interface's wish and the viewport's request. The
 * other tests drive a ToolImages through a fake cursor maker, so they need no window system. The
 * fake numbers its ids by try, the first being 101, which lets a test tell from an id which try
 * produced it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "detail/CursorChoice.h"
#include "detail/ToolImages.h"

namespace gui::detail {
namespace {

using application::ViewportCursor;
using platform::StandardCursor;

// The rows follow the order of the rules. Loading gives the arrow whatever else is asked; next
// comes the viewport's request, which beats the interface even when that wants the pointer; the
// interface's own shape counts only while it wants the pointer. So TextInput gives kIBeam with
// wants_pointer set and kArrow without it.
TEST(CursorChoice, FirstRuleThatAppliesWins) {
  const ViewportCursor crosshair{.shape = ViewportCursor::Shape::kCrosshair};
  const ViewportCursor not_allowed{.shape = ViewportCursor::Shape::kNotAllowed};
  const ViewportCursor line{.shape = ViewportCursor::Shape::kTool, .tool = tools::ToolKind::kLine};
  struct Case {
    bool loading;
    bool wants_pointer;
    ImGuiMouseCursor interface;
    std::optional<ViewportCursor> request;
    // Holds either a standard shape or a tool kind, so one column can expect both sorts of result.
    CursorChoice expected;
  };
  const Case cases[] = {
      {true, true, ImGuiMouseCursor_TextInput, line, StandardCursor::kArrow},
      {true, false, ImGuiMouseCursor_Arrow, crosshair, StandardCursor::kArrow},
      {false, false, ImGuiMouseCursor_Arrow, line, tools::ToolKind::kLine},
      {false, true, ImGuiMouseCursor_ResizeEW, crosshair, StandardCursor::kCrosshair},
      {false, false, ImGuiMouseCursor_Arrow, not_allowed, StandardCursor::kNotAllowed},
      {false, false, ImGuiMouseCursor_TextInput, std::nullopt, StandardCursor::kArrow},
      {false, true, ImGuiMouseCursor_None, std::nullopt, StandardCursor::kArrow},
      {false, true, ImGuiMouseCursor_Arrow, std::nullopt, StandardCursor::kArrow},
      {false, true, ImGuiMouseCursor_TextInput, std::nullopt, StandardCursor::kIBeam},
      {false, true, ImGuiMouseCursor_ResizeAll, std::nullopt, StandardCursor::kResizeAll},
      {false, true, ImGuiMouseCursor_ResizeNS, std::nullopt, StandardCursor::kResizeNS},
      {false, true, ImGuiMouseCursor_ResizeEW, std::nullopt, StandardCursor::kResizeEW},
      {false, true, ImGuiMouseCursor_ResizeNESW, std::nullopt, StandardCursor::kResizeNESW},
      {false, true, ImGuiMouseCursor_ResizeNWSE, std::nullopt, StandardCursor::kResizeNWSE},
      {false, true, ImGuiMouseCursor_Hand, std::nullopt, StandardCursor::kPointingHand},
      {false, true, ImGuiMouseCursor_NotAllowed, std::nullopt, StandardCursor::kNotAllowed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCursor(c.loading, c.wants_pointer, c.interface, c.request), c.expected)
        << c.loading << c.wants_pointer << c.interface;
  }
}

// Counts cursor tries and hands out ids, refusing those listed.
struct FakeCursors {
  // Numbers of the tries to refuse, counted from 1 because tries goes up before the lookup.
  std::vector<int32_t> refuse_tries;
  int32_t tries = 0;
  std::vector<platform::CursorId> destroyed;

  // Both callbacks capture this, so the FakeCursors must stay in place and outlive the ToolImages
  // that was given the maker.
  CursorMaker Maker() {
    return {.create = [this](int32_t, int32_t, const std::vector<uint8_t>&, int32_t, int32_t) -> platform::CursorId {
              ++tries;
              // A refused try returns 0 but still uses up its number: with {2} refused, the tries
              // give 101, 0, 103.
              return std::ranges::count(refuse_tries, tries) ? 0 : static_cast<platform::CursorId>(100 + tries);
            },
            .destroy = [this](platform::CursorId id) { destroyed.push_back(id); }};
  }
};

struct ToolPictures {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(32 * 32 * 4, 255);
  // Takes the kind as a plain number so that tests can run through many kinds, including ones with
  // no named tool.
  application::ToolEntryPresentation Entry(uint32_t kind, int32_t hotspot_x, int32_t hotspot_y) const {
    return {.kind = static_cast<tools::ToolKind>(kind),
            .icon = {.pixels = pixels, .width = 32, .height = 32},
            .cursor = {.pixels = pixels, .width = 32, .height = 32, .hotspot_x = hotspot_x, .hotspot_y = hotspot_y}};
  }
};

// The pictures are 32 wide and high, so 31 is the last column or row and 30 the largest hotspot
// accepted here. Refusal comes before the maker is called, which is why tries is still 0 after
// three entries.
TEST(ToolImages, HotspotOnTheLastColumnOrRowIsRefused) {
  FakeCursors cursors;
  ToolImages images(cursors.Maker());
  const ToolPictures pictures;
  images.Register(pictures.Entry(3, 31, 0));
  images.Register(pictures.Entry(4, 0, 31));
  images.Register(pictures.Entry(5, -1, 0));
  EXPECT_EQ(cursors.tries, 0);
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(3)), WindowCursor{});
  images.Register(pictures.Entry(6, 30, 0));
  EXPECT_EQ(cursors.tries, 1);
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(6)), WindowCursor{.custom = 101});
}

TEST(ToolImages, EachKindIsTakenOnceAndTheSeventeenthTryKeepsTheArrow) {
  FakeCursors cursors{.refuse_tries = {2, 5}};
  ToolImages images(cursors.Maker());
  const ToolPictures pictures;
  for (uint32_t kind = 1; kind <= 17; ++kind) images.Register(pictures.Entry(kind, 9, 9));
  // Kind 1 was taken in the loop, so offering it again must not cost a try.
  images.Register(pictures.Entry(1, 9, 9));
  EXPECT_EQ(cursors.tries, 16);
  EXPECT_EQ(images.CursorTries(), 16);
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(1)), WindowCursor{.custom = 101});
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(2)), WindowCursor{});
  // Refused tries count towards the limit of 16, so kind 16 still gets the last try and the id 100
  // + 16, while kind 17 gets none.
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(16)), WindowCursor{.custom = 116});
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(17)), WindowCursor{});
  // A kind never listed shows the arrow.
  EXPECT_EQ(images.Resolve(static_cast<tools::ToolKind>(40)), WindowCursor{});

  images.Release();
  // Sixteen tries less the two refused leave 14 cursors to destroy.
  EXPECT_EQ(cursors.destroyed.size(), 14u);
  EXPECT_EQ(images.CursorTries(), 0);
}

TEST(ToolImages, ShapesTheWindowSystemLacksComeFromOurArtwork) {
  FakeCursors cursors{.refuse_tries = {4}};
  ToolImages images(cursors.Maker());
  EXPECT_EQ(images.Resolve(StandardCursor::kIBeam), WindowCursor{.standard = StandardCursor::kIBeam});
  EXPECT_EQ(images.Resolve(StandardCursor::kResizeAll), WindowCursor{.custom = 101});
  // The same id as before shows that the cursor is made on first use and then kept.
  EXPECT_EQ(images.Resolve(StandardCursor::kResizeAll), WindowCursor{.custom = 101});
  EXPECT_EQ(images.Resolve(StandardCursor::kResizeNWSE), WindowCursor{.custom = 102});
  EXPECT_EQ(images.Resolve(StandardCursor::kResizeNESW), WindowCursor{.custom = 103});
  // A refused one stays the standard shape and is not tried again.
  EXPECT_EQ(images.Resolve(StandardCursor::kNotAllowed), WindowCursor{.standard = StandardCursor::kNotAllowed});
  EXPECT_EQ(images.Resolve(StandardCursor::kNotAllowed), WindowCursor{.standard = StandardCursor::kNotAllowed});
  // Three shapes made and one refused; neither the repeated kResizeAll nor the repeated
  // kNotAllowed added a try.
  EXPECT_EQ(cursors.tries, 4);
  // They do not use up the tools' tries.
  EXPECT_EQ(images.CursorTries(), 0);
}

}  // namespace
}  // namespace gui::detail
