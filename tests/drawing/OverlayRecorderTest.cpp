/*
 * Checks that a recorder turns its current settings and Add calls into a list of commands that can
 * be read back. A test sets style or placement, records shapes, then fetches commands by index and
 * by variant type. The settings are shared state that later Add calls draw on, so the order of
 * setters and Add calls decides what a command holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/OverlayRecorder.h"

namespace {

using drawing::OverlayRecorder;
using Point = cgmath::Point3<double>;

const drawing::OverlayColor kRed{1, 0, 0, 1};

// Each setter gets a value other than its default, so a field that Reset leaves alone makes a
// comparison below fail.
TEST(OverlayRecorderTest, ResetRestoresDefaultsAndDropsCommands) {
  OverlayRecorder recorder;
  recorder.SetColor(kRed);
  recorder.SetLineWidth(4);
  recorder.SetLineStyle(2);
  recorder.SetFillStyle(1);
  recorder.SetOnTop(true);
  recorder.SetScreenPlacement({Point{1, 2, 3}, {0.5f, 0.5f}});
  const std::vector<Point> points{{0, 0, 0}, {1, 0, 0}};
  recorder.AddLineList(points);

  recorder.Reset();

  EXPECT_EQ(recorder.GetStyle(), drawing::OverlayStyle{});
  // Comparing with a default-made style would pass for any default; this pins the colour to opaque
  // black.
  EXPECT_EQ(recorder.GetStyle().color, (drawing::OverlayColor{0, 0, 0, 1}));
  EXPECT_EQ(recorder.GetScreenPlacement(), drawing::ScreenPlacement{});
  EXPECT_TRUE(recorder.GetCommands().empty());
}

// Negative input is raised to zero at the time it is set or recorded: width -3 and size -1 both
// read back as 0.
TEST(OverlayRecorderTest, NegativeWidthAndSizeAreStoredAsZero) {
  OverlayRecorder recorder;
  recorder.SetLineWidth(-3);
  EXPECT_EQ(recorder.GetStyle().line_width, 0.0f);
  const std::vector<Point> points{{0, 0, 0}};
  recorder.AddPoints(points, -1);
  EXPECT_EQ(std::get<drawing::OverlayPoints>(recorder.GetCommands().at(0)).size, 0.0f);
}

TEST(OverlayRecorderTest, CommandsKeepTheStyleOfTheirRecording) {
  OverlayRecorder recorder;
  recorder.SetColor(kRed);
  recorder.SetLineWidth(3);
  recorder.SetLineStyle(1);
  const std::vector<Point> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  recorder.AddLineStrip(points);
  // These setters run after the strip was recorded. They must not reach it, so it still reads red,
  // width 3 and style 1.
  recorder.SetColor({0, 1, 0, 1});
  recorder.SetLineWidth(7);
  recorder.SetLineStyle(0);

  const auto& strip = std::get<drawing::OverlayWorldPath>(recorder.GetCommands().at(0));
  EXPECT_EQ(strip.kind, drawing::kPathStrip);
  EXPECT_EQ(strip.points, points);
  EXPECT_EQ(strip.style.color, kRed);
  EXPECT_EQ(strip.style.line_width, 3.0f);
  EXPECT_EQ(strip.style.line_style, 1);
}

TEST(OverlayRecorderTest, OnTopReachesWorldPathsButNotScreenPaths) {
  OverlayRecorder recorder;
  recorder.SetOnTop(true);
  const drawing::ScreenPlacement placement{Point{1, 2, 3}, {0.25f, 0.75f}};
  recorder.SetScreenPlacement(placement);
  const std::vector<cgmath::Point2<float>> screen{{0, 0}, {5, 5}};
  recorder.AddScreenPath(drawing::kPathSegments, screen);
  // An empty point list is still recorded, which is why this path can be read at index 1.
  recorder.AddWorldPath(drawing::kPathTriangles, {});

  const auto& screen_path = std::get<drawing::OverlayScreenPath>(recorder.GetCommands().at(0));
  EXPECT_EQ(screen_path.placement, placement);
  EXPECT_EQ(screen_path.points, screen);
  const auto& world_path = std::get<drawing::OverlayWorldPath>(recorder.GetCommands().at(1));
  EXPECT_TRUE(world_path.style.on_top);
  EXPECT_TRUE(world_path.points.empty());
}

TEST(OverlayRecorderTest, RecordsInOrderAndDropsImagesWithoutBitmap) {
  OverlayRecorder recorder;
  // A null bitmap pointer drops the image without leaving a gap; the default-made bitmap further
  // down counts as present.
  recorder.AddDrawable(drawing::OverlayImage{});
  EXPECT_TRUE(recorder.GetCommands().empty());

  const std::vector<drawing::OverlayLine> axis{{{0, 0, 0}, {1, 0, 0}}};
  recorder.AddSegments(axis);
  recorder.AddLabel({3, 4}, "12 mm");
  recorder.AddDrawable(drawing::OverlayImage{std::make_shared<const image::ImageBitmap>(), {}, true, 0.5f});
  recorder.AddWorldPath(3, {});

  const auto& commands = recorder.GetCommands();
  // Stops the test on a wrong count, since the indexing below is unchecked.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(std::get<drawing::OverlayInfiniteLines>(commands[0]).lines.at(0).direction,
            (cgmath::Vector3<double>{1, 0, 0}));
  EXPECT_EQ(std::get<drawing::OverlayLabel>(commands[1]).text, "12 mm");
  EXPECT_TRUE(std::get<drawing::OverlayImage>(commands[2]).screen);
  EXPECT_EQ(std::get<drawing::OverlayWorldPath>(commands[3]).kind, 3);
}

}  // namespace
