// The plugin widget renderer: which shared widget each kind becomes, the changes and gestures the user's input
// gives, the values a plugin may send that the widgets could not take as they are, and the plugin pictures' textures.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RecordingUploader.h"
#include "WidgetHarness.h"
#include "application/presentation/PresentationState.h"
#include "detail/PluginWidgetValues.h"
#include "foundation/image/ImageBitmap.h"
#include "gui/PluginImageCache.h"
#include "gui/PluginSurfaces.h"
#include "gui/PluginWidgets.h"

namespace gui {
namespace {

using extensions::WidgetChange;
using plugincontract::PluginWidget;
using plugincontract::WidgetKind;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(PluginWidgetValues, NumbersAPluginSendsBecomeWhatTheWidgetsTake) {
  struct IntegerCase {
    double value;
    int32_t expected;
  };
  // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. NaN becomes 0, and values
  // beyond the range, infinities included, stop at its ends.
  for (const IntegerCase& c : {IntegerCase{2.5, 3},
                               {-2.5, -3},
                               {2.4, 2},
                               {-0.4, 0},
                               {kNan, 0},
                               {1e300, INT32_MAX},
                               {-kInfinity, INT32_MIN},
                               {2147483647.4, INT32_MAX}}) {
    EXPECT_EQ(detail::NearestInt32(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(detail::PluginDecimals(-4), 0);
  EXPECT_EQ(detail::PluginDecimals(3), 3);
  EXPECT_EQ(detail::PluginDecimals(INT32_MAX), detail::kMaxPluginDecimals);

  struct RangeCase {
    std::optional<double> minimum;
    std::optional<double> maximum;
    double low;
    double high;
  };
  // From -1e308 to 1e308 the distance is 2e308, more than a double holds. With each end limited to
  // half of the largest double, the distance stays finite.
  const double half = std::numeric_limits<double>::max() / 2;
  // A bound that is missing or not finite falls back to 0 or 1, while a reversed range such as 10
  // to 2 keeps its direction.
  for (const RangeCase& c : {RangeCase{std::nullopt, std::nullopt, 0, 1},
                             {-5, 5, -5, 5},
                             {kNan, kInfinity, 0, 1},
                             {-1e308, 1e308, -half, half},
                             {10, 2, 10, 2}}) {
    const detail::DoubleRange range = detail::SliderRange(c.minimum, c.maximum);
    EXPECT_EQ(range.minimum, c.low);
    EXPECT_EQ(range.maximum, c.high);
  }
  // The same limit for integers: each end stops at 1073741823 in size, so the distance of
  // 2147483646 still fits into 32 bits.
  const detail::IntegerRange wide = detail::IntegerSliderRange(-1e12, 1e12);
  EXPECT_EQ(wide.minimum, -(INT32_MAX / 2));
  EXPECT_EQ(wide.maximum, INT32_MAX / 2);
  EXPECT_EQ(detail::IntegerSliderRange(2.5, std::nullopt).minimum, 3);
  EXPECT_EQ(detail::ClampInto(kNan, {0, 1}), 0);
  // A reversed range clamps between its two ends whatever their order: 7 lies between 2 and 10 and
  // stays, while 70 becomes 10.
  EXPECT_EQ(detail::ClampInto(7, {10, 2}), 7);
  EXPECT_EQ(detail::ClampInto(70, {10, 2}), 10);

  struct SizeCase {
    float width;
    float height;
    ImVec2 expected;
  };
  // The picture is 400 by 200. Zero leaves a side open: with neither given it keeps its own size,
  // and with one given the other follows the proportions, so a width of 200 gives a height of 100.
  // Both together are taken as they are, as in 30 by 40.
  for (const SizeCase& c : {SizeCase{0, 0, {400, 200}}, {200, 0, {200, 100}}, {0, 50, {100, 50}}, {30, 40, {30, 40}}}) {
    const ImVec2 size = detail::PluginImageSize({400, 200}, c.width, c.height);
    EXPECT_EQ(size.x, c.expected.x);
    EXPECT_EQ(size.y, c.expected.y);
  }
  // A measure cannot be negative and ends at 16384, while a coordinate may be negative and is
  // limited at -1e6. NaN becomes 0 in both.
  EXPECT_EQ(detail::CanvasMeasure(std::nanf("")), 0);
  EXPECT_EQ(detail::CanvasMeasure(-3), 0);
  EXPECT_EQ(detail::CanvasMeasure(1e30f), 16384);
  EXPECT_EQ(detail::CanvasMeasure(2.5f), 2.5f);
  EXPECT_EQ(detail::CanvasCoordinate(std::nanf("")), 0);
  EXPECT_EQ(detail::CanvasCoordinate(-1e30f), -1e6f);
  EXPECT_EQ(detail::ProgressFraction(kNan), 0);
  EXPECT_EQ(detail::ProgressFraction(-2), 0);
  EXPECT_EQ(detail::ProgressFraction(0.25), 0.25f);
  EXPECT_EQ(detail::ProgressFraction(9), 1);
}

// Leaves all other fields at their defaults; the tests set what they need afterwards.
PluginWidget Widget(WidgetKind kind, std::string key, std::string label = {}) {
  return {.kind = kind, .key = std::move(key), .label = std::move(label)};
}

// Draws plugin widgets in simulated frames. The changes of all frames gather in one list, so a
// test clears it before the step it wants to judge. The rectangles are those of the last frame, in
// the order of the widgets.
class PluginWidgetsTest : public gui_test::WidgetHarness {
 protected:
  // Draws the widgets one by one, noting the rectangle of the last item each drew, or as a list.
  std::function<void()> Body(const std::vector<PluginWidget>& widgets, bool as_list = false) {
    // Keeps a reference to the list, which must therefore outlive the returned function. Tests
    // that store or reuse a body pass a named vector for this reason.
    return [this, &widgets, as_list] {
      rects.clear();
      // This way no rectangles are noted, so Middle() cannot be used after drawing as a list.
      if (as_list) {
        DrawPluginWidgetList(widgets, units, changes);
        return;
      }
      for (const PluginWidget& widget : widgets) {
        DrawPluginWidget(widget, units, changes);
        // The last item can be a part of the widget: for an open section it is its last child.
        rects.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
      }
    };
  }
  void Draw(const std::vector<PluginWidget>& widgets, bool as_list = false) { Frame(Body(widgets, as_list)); }
  // Uses at(), so a widget that was not drawn one by one throws instead of giving a wrong
  // position.
  ImVec2 Middle(size_t widget) const { return gui_test::Center(rects.at(widget).Min, rects.at(widget).Max); }
  // Tables the last frame drew.
  static int ActiveTables() {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    int count = 0;
    // ImGui keeps tables of earlier frames in this pool, which can also have empty slots, so only
    // those active in the current frame number are counted.
    for (int index = 0; index < context.Tables.GetMapSize(); ++index) {
      const ImGuiTable* table = context.Tables.TryGetMapData(index);
      count += table != nullptr && table->LastFrameActive == context.FrameCount;
    }
    return count;
  }

  units::UnitSettings units;
  PluginWidgetChanges changes;
  std::vector<ImRect> rects;
};

TEST_F(PluginWidgetsTest, ConsecutiveFieldsShareOneTableThatOtherKindsSplit) {
  struct Case {
    std::vector<WidgetKind> kinds;
    int tables;
  };
  // Number, heading, number gives two tables, because the heading ends the first run. In the third
  // case the read-only field and the text field are parted by what stands between them, and a list
  // without fields needs no table.
  const std::vector<Case> cases{
      {{WidgetKind::kNumber, WidgetKind::kNumber, WidgetKind::kNumber}, 1},
      {{WidgetKind::kNumber, WidgetKind::kHeading, WidgetKind::kNumber}, 2},
      {{WidgetKind::kReadOnly, WidgetKind::kSwatches, WidgetKind::kButton, WidgetKind::kTextField}, 2},
      {{WidgetKind::kText, WidgetKind::kProgress}, 0},
  };
  for (const Case& c : cases) {
    std::vector<PluginWidget> widgets;
    for (size_t index = 0; index < c.kinds.size(); ++index) {
      widgets.push_back(Widget(c.kinds[index], "k" + std::to_string(index), "Field"));
    }
    // Drawn as a list, because the sharing spans several widgets and drawing them one by one would
    // not show it.
    Draw(widgets, true);
    EXPECT_EQ(ActiveTables(), c.tables) << c.kinds.size();
  }
}

// Keys are the plugin's: empty, ending in "###" (both an empty id at the window's root), or one key on two tables
// of different columns and on a run of fields. Each used to stop the program in the widget library.
TEST_F(PluginWidgetsTest, KeylessAndRepeatedKeysStillDraw) {
  PluginWidget narrow = Widget(WidgetKind::kTable, "t");
  narrow.columns = {{.title = "A"}};
  narrow.rows = {{.id = "r", .cells = {"1"}}};
  // A copy, so it has the same key and the same row: one cell for the three columns set next.
  PluginWidget wide = narrow;
  wide.columns = {{.title = "A"}, {.title = "B"}, {.title = "C"}};
  // A canvas with an empty key, and with a radius that has no finite outline to draw.
  PluginWidget circle = Widget(WidgetKind::kCanvas, "");
  circle.number = 40;
  circle.shapes = {{.kind = plugincontract::CanvasShapeKind::kCircle,
                    .points = {{10, 10}},
                    .radius = std::numeric_limits<float>::infinity(),
                    .stroke = plugincontract::PluginColor{1, 1, 1, 1}}};
  const std::vector<PluginWidget> widgets{
      Widget(WidgetKind::kTable, ""),        Widget(WidgetKind::kTable, "x###"), narrow, wide,
      Widget(WidgetKind::kNumber, "t", "T"), Widget(WidgetKind::kTree, "###"),   circle};
  // Several frames, because ImGui keeps a table's state by its id, and a clash of column counts
  // can show up when that state is used again.
  for (int frame = 0; frame < 3; ++frame) Draw(widgets, true);
  // There was no input, so drawing by itself must not report a change.
  EXPECT_TRUE(changes.empty());
}

TEST_F(PluginWidgetsTest, EachDragOfASliderIsOneGestureWithAChangePerMove) {
  PluginWidget slider = Widget(WidgetKind::kSlider, "/Size", "Size");
  slider.max = 100;
  // Draws once to learn where the track is, before the pointer goes there.
  Draw({slider});
  const ImRect track = rects.at(0);
  std::vector<uint64_t> gestures;
  // The second drag shows that the group number moves on between gestures and not within one.
  for (int drag = 0; drag < 2; ++drag) {
    changes.clear();
    MoveMouse({track.Min.x + 10, track.GetCenter().y});
    SetButton(0, true);
    Draw({slider});
    for (int step = 1; step <= 4; ++step) {
      // From 10 the pointer goes to 40, 70, 100 and 130 pixels into the track. The widget handed
      // in keeps its old number throughout, so the rising values come from the pointer.
      MoveMouse({track.Min.x + 10 + 30.0f * static_cast<float>(step), track.GetCenter().y});
      Draw({slider});
    }
    SetButton(0, false);
    Draw({slider});
    // One more frame after the release, so that a late or repeated change would be caught by the
    // checks below.
    Draw({slider});
    // One change for each of the four moves at least; the press itself may add another.
    ASSERT_GE(changes.size(), 4u);
    double last = -1;
    for (const WidgetChange& change : changes) {
      EXPECT_EQ(change.key, "/Size");
      EXPECT_EQ(change.edit_group, changes.front().edit_group);
      ASSERT_TRUE(std::holds_alternative<double>(change.value));
      // Strictly greater, so a value sent twice fails as well. The start of -1 lies below what the
      // slider can give.
      EXPECT_GT(std::get<double>(change.value), last);
      last = std::get<double>(change.value);
    }
    gestures.push_back(changes.front().edit_group);
  }
  EXPECT_NE(gestures[0], 0u);
  // Groups are counted up by one, so a gesture can be told from the one before it.
  EXPECT_EQ(gestures[1], gestures[0] + 1);
}

TEST_F(PluginWidgetsTest, ATextFieldReportsEachKeyAndANumberFieldOnlyWhenLeft) {
  const int enter = ImGui::GetIO().KeyMap[ImGuiKey_Enter];
  // Two fields with one label keep apart by their keys.
  std::vector<PluginWidget> widgets{Widget(WidgetKind::kTextField, "/a", "Name"),
                                    Widget(WidgetKind::kTextField, "/b", "Name"),
                                    Widget(WidgetKind::kNumber, "/n", "Count")};
  widgets[0].text = "first";
  widgets[1].text = "second";
  widgets[2].number = 1;
  Draw(widgets);
  Click(Middle(1), Body(widgets));
  // Drops whatever the click itself reported, so that only the typing counts.
  changes.clear();
  Frame(Body(widgets), -1, "x");
  Frame(Body(widgets), -1, "y");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].key, "/b");
  EXPECT_EQ(changes[1].key, "/b");
  // Only the length is compared, as the place of the typed letters depends on where the click put
  // the caret: 6 letters and 2 typed make 8. The widget's own text stays "second", yet the first
  // letter is not lost in the second frame.
  EXPECT_EQ(std::get<std::string>(changes[1].value).size(), std::string("second").size() + 2);
  EXPECT_NE(changes[0].edit_group, 0u);
  // Typing in one field is one edit, so both letters share a group.
  EXPECT_EQ(changes[1].edit_group, changes[0].edit_group);

  Click(Middle(2), Body(widgets));
  changes.clear();
  Frame(Body(widgets), -1, "5");
  Draw(widgets);
  // Typing in the number field stays inside it; the value is reported after Enter below.
  EXPECT_TRUE(changes.empty());
  Frame(Body(widgets), enter);
  Draw(widgets);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].key, "/n");
  // Whether the "5" replaces the old text or joins it is left open; the value must only differ
  // from the 1 it started with.
  EXPECT_NE(std::get<double>(changes[0].value), 1.0);
  EXPECT_NE(changes[0].edit_group, 0u);
}

TEST_F(PluginWidgetsTest, AButtonReportsAPressUnlessItOrItsSectionIsDisabled) {
  PluginWidget button = Widget(WidgetKind::kButton, "/go", "Go");
  PluginWidget section = Widget(WidgetKind::kSection, "/s", "Options");
  // With the flag set, the button inside the section is drawn and can be clicked.
  section.flag = true;
  // A copy of the enabled button, so in the disabled section nothing but the section itself can
  // stop the press.
  section.children = {button};
  struct Case {
    const char* name;
    PluginWidget widget;
    size_t changes;
  };
  PluginWidget disabled_button = button;
  disabled_button.disabled = true;
  PluginWidget disabled_section = section;
  disabled_section.disabled = true;
  for (const Case& c : {Case{"button", button, 1}, Case{"disabled button", disabled_button, 0},
                        Case{"button in a section", section, 1}, Case{"disabled section", disabled_section, 0}}) {
    // The button is the last item of both: alone, and as the section's only child.
    Draw({c.widget});
    changes.clear();
    // Named, because the body refers to this list in each frame of the click.
    const std::vector<PluginWidget> shown{c.widget};
    Click(Middle(0), Body(shown));
    ASSERT_EQ(changes.size(), c.changes) << c.name;
    // With no change expected there is no first element to look at.
    if (c.changes == 0) continue;
    EXPECT_EQ(changes[0].key, "/go");
    EXPECT_EQ(std::get<bool>(changes[0].value), true);
    EXPECT_NE(changes[0].edit_group, 0u) << c.name;
  }
}

TEST_F(PluginWidgetsTest, ATableReportsItsSelectionAndADoubleClickAsAnActivation) {
  PluginWidget table = Widget(WidgetKind::kTable, "/rows");
  table.columns = {{.title = "Name"}, {.title = "Count", .numeric = true}};
  table.rows = {{.id = "r1", .cells = {"One", "1"}}, {.id = "r2", .cells = {"Two", "2"}}};
  table.index = 5;
  table.activates = true;
  ImVec2 origin;
  const auto draw = [&] {
    Frame([&] {
      // Taken before the table is drawn, as the last item afterwards might be a cell and not the
      // whole table.
      origin = ImGui::GetCursorScreenPos();
      DrawPluginWidget(table, units, changes);
    });
  };
  draw();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFontSize() + 2 * style.CellPadding.y;
  // The header is the first line and "r1" the second, so two and a half lines down is the middle
  // of "r2". With a font size of 13 and a padding of 2 that is 42.5 pixels.
  const ImVec2 second{origin.x + 20, origin.y + row * 2.5f};
  MoveMouse(second);
  // Lets the table see the pointer over the row before the button goes down.
  draw();
  changes.clear();
  SetButton(0, true);
  draw();
  SetButton(0, false);
  draw();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(std::get<std::vector<std::string>>(changes[0].value), std::vector<std::string>{"r2"});
  changes.clear();
  // Writes the reported selection back, as the table takes it from the widget in each frame.
  table.selection = {"r2"};
  // The pointer has not moved and few frames have passed, so this press counts as the second of a
  // double-click.
  SetButton(0, true);
  draw();
  SetButton(0, false);
  draw();
  ASSERT_FALSE(changes.empty());
  // A plain selection is a list of ids, while an activation carries the row as well. The last
  // change is taken because others may come before it.
  const auto* activation = std::get_if<extensions::TableSelection>(&changes.back().value);
  ASSERT_NE(activation, nullptr);
  EXPECT_EQ(activation->activated, "r2");
  EXPECT_EQ(activation->selection, std::vector<std::string>{"r2"});
}

TEST_F(PluginWidgetsTest, ACanvasClickOnEmptySpaceReportsNoItem) {
  PluginWidget canvas = Widget(WidgetKind::kCanvas, "/map");
  // The number of a canvas is its height, as the rectangle below confirms.
  canvas.number = 120;
  canvas.shapes = {{.kind = plugincontract::CanvasShapeKind::kCircle,
                    .id = "dot",
                    .points = {{20, 20}},
                    .radius = 8,
                    .fill = plugincontract::PluginColor{1, 0, 0, 1}}};
  Draw({canvas});
  const ImVec2 origin = rects.at(0).Min;
  EXPECT_EQ(rects.at(0).GetHeight(), 120);
  struct Case {
    ImVec2 at;
    std::string item;
  };
  // The dot has a radius of 8 around (20, 20), so (200, 80) misses it and gives an empty item. The
  // event still arrives, with its position measured from the canvas's corner.
  for (const Case& c : {Case{{200, 80}, ""}, Case{{20, 20}, "dot"}}) {
    changes.clear();
    const std::vector<PluginWidget> shown{canvas};
    Click({origin.x + c.at.x, origin.y + c.at.y}, Body(shown));
    ASSERT_EQ(changes.size(), 1u) << c.item;
    const auto& event = std::get<extensions::CanvasEvent>(changes[0].value);
    EXPECT_EQ(event.type, extensions::CanvasEventType::kClick);
    EXPECT_EQ(event.item, c.item);
    EXPECT_EQ(event.x, c.at.x);
    EXPECT_EQ(event.y, c.at.y);
    // Let the next press be a click of its own, not the second of a double-click.
    for (int frame = 0; frame < 30; ++frame) Draw({canvas});
  }
}

// Four bytes per pixel, all with the same value. Each call makes a new object, so the cache sees a
// picture of its own; a side of zero gives no bytes.
std::shared_ptr<const image::ImageBitmap> Picture(int32_t width, int32_t height) {
  return std::make_shared<const image::ImageBitmap>(
      image::ImageBitmap{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, 200)});
}

// Find() uploads a picture or returns the texture it has, and Sweep() ends a frame by releasing
// what was not asked for since the sweep before. The second half reuses an address, where
// comparing pointers alone would return the texture of the old picture.
TEST(PluginImageCache, ATextureLivesWhileShownAndFollowsThePictureNotItsAddress) {
  testing::RecordingUploader uploader;
  // Holds a pointer to the uploader, which is declared first and so outlives it.
  PluginImageCache cache(&uploader);
  const auto picture = Picture(4, 2);
  // Two widgets in one frame share one texture.
  const std::optional<TextureId> first = cache.Find(picture);
  ASSERT_TRUE(first);
  EXPECT_EQ(cache.Find(picture), first);
  EXPECT_EQ(uploader.uploads.size(), 1u);
  // The picture was asked for in this frame, so its texture survives the sweep.
  cache.Sweep();
  EXPECT_EQ(cache.Find(picture), first);
  // A frame without it gives the texture back.
  cache.Sweep();
  // The sweep before this one ends the frame of the last Find(); this one ends a frame in which
  // the picture was not asked for.
  cache.Sweep();
  EXPECT_EQ(uploader.released, std::vector<TextureId>{*first});
  EXPECT_EQ(cache.Size(), 0u);

  // A picture freed while the cache still knows it, and another made at its address.
  alignas(image::ImageBitmap) std::byte storage[sizeof(image::ImageBitmap)];
  // Builds a bitmap in the fixed storage. The deleter runs only the destructor and frees no
  // memory, so the next bitmap gets the very same address. The first must be gone before the
  // second is placed.
  const auto place = [&storage](image::ImageBitmap bitmap) {
    const auto* object = new (storage) image::ImageBitmap(std::move(bitmap));
    return std::shared_ptr<const image::ImageBitmap>(object,
                                                     [](const image::ImageBitmap* gone) { gone->~ImageBitmap(); });
  };
  auto old = place({1, 1, {255, 0, 0, 255}});
  const std::optional<TextureId> old_texture = cache.Find(old);
  old.reset();
  const auto replacement = place({1, 1, {0, 0, 255, 255}});
  // Proves the premise: without the same address the checks below would show nothing.
  ASSERT_EQ(static_cast<const void*>(replacement.get()), static_cast<const void*>(storage));
  const std::optional<TextureId> new_texture = cache.Find(replacement);
  ASSERT_TRUE(new_texture);
  EXPECT_NE(new_texture, old_texture);
  EXPECT_EQ(uploader.uploads.back().pixels, (std::vector<uint8_t>{0, 0, 255, 255}));
  // The old texture is given back by the lookup itself, with no sweep in between.
  EXPECT_EQ(uploader.released.back(), *old_texture);

  // Nothing to show, a refused upload or no uploader: not available.
  EXPECT_FALSE(cache.Find(nullptr));
  EXPECT_FALSE(cache.Find(Picture(0, 3)));
  // Makes the uploader refuse the next upload, so the picture that follows gets no texture.
  uploader.fail_next = true;
  EXPECT_FALSE(cache.Find(Picture(2, 2)));
  PluginImageCache without(nullptr);
  EXPECT_FALSE(without.Find(picture));
  cache.Clear();
  // After Clear() nothing may be left with the uploader, neither the replacement's texture nor one
  // from the failed attempts.
  EXPECT_EQ(uploader.Live(), 0);
}

TEST_F(PluginWidgetsTest, AnImageIsDrawnAtItsWidgetsSizeThroughThePublishedCache) {
  testing::RecordingUploader uploader;
  PluginImageCache cache(&uploader);
  PluginWidget image = Widget(WidgetKind::kImage, "");
  image.image = Picture(400, 200);
  // Half the picture's width and no height, so it is drawn at 200 by 100.
  image.width = 200;
  Draw({image});
  // Nothing published: the placeholder text, one line high.
  EXPECT_LT(rects.at(0).GetHeight(), 30);
  EXPECT_TRUE(uploader.uploads.empty());
  SetCurrentPluginImageCache(&cache);
  Draw({image});
  // The published pointer outlives this test, so it has to be taken back before the local cache is
  // destroyed.
  SetCurrentPluginImageCache(nullptr);
  EXPECT_EQ(rects.at(0).GetWidth(), 200);
  EXPECT_EQ(rects.at(0).GetHeight(), 100);
  EXPECT_EQ(uploader.uploads.size(), 1u);
}

TEST_F(PluginWidgetsTest, OverlayPicturesAreTintedByTheirOpacity) {
  testing::RecordingUploader uploader;
  PluginImageCache cache(&uploader);
  const application::ImageQuad quad{.corners = {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                    .texture = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  struct Case {
    float opacity;
    int alpha;
  };
  // The opacity is limited to 0 to 1, multiplied by 255 and cut off: 0.5 gives 127.5 and so 127.
  // NaN counts as 0.
  for (const Case& c : {Case{0.5f, 127}, {2.0f, 255}, {-1.0f, 0}, {std::nanf(""), 0}}) {
    const std::vector<application::OverlayImage> overlays{
        {.image = Picture(2, 2), .quads = {quad, quad}, .opacity = c.opacity},
        {.image = nullptr, .quads = {quad}, .opacity = 1}};
    Frame([&] {
      ImDrawList& list = *ImGui::GetBackgroundDrawList();
      // The list may already hold vertices, so only the growth is compared. Two quads of four
      // corners make 8; the overlay without a picture would make it 12 if it were drawn.
      const int before = list.VtxBuffer.Size;
      DrawOverlayImages(cache, overlays, list);
      // Fully transparent quads are left out by the draw list itself.
      ASSERT_EQ(list.VtxBuffer.Size - before, c.alpha == 0 ? 0 : 8) << c.opacity;
      if (c.alpha != 0) {
        // The last vertex belongs to the second quad, so its alpha shows that the tint reaches
        // beyond the first one.
        EXPECT_EQ(static_cast<int>((list.VtxBuffer.back().col >> IM_COL32_A_SHIFT) & 0xFF), c.alpha);
      }
    });
  }
}

}  // namespace
}  // namespace gui
