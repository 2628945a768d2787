// The frame an image or animation export renders: the view's picture at the requested pixels, lines and text
// scaled with it, without the editing aids.
#include <gtest/gtest.h>

#include "app/ImageExport.h"

namespace app {
namespace {

TEST(ImageExportFrameTest, ALargerImageDrawsTheSameViewAtALargerPixelScale) {
  const struct {
    int32_t view_width;
    uint32_t width;
    uint32_t height;
    float scale;
    cgmath::Size<int32_t> logical;
  } cases[] = {
      {1200, 2400, 1000, 2.0f, {1200, 500}},  // twice the view's width: twice the line widths
      {1200, 1200, 800, 1.0f, {1200, 800}},  {1000, 500, 500, 0.5f, {1000, 1000}},
      {1200, 1, 1, 0.01f, {100, 100}},  // the scale stops at 0.01
      {0, 640, 480, 1.0f, {640, 480}},  // a view not laid out yet
  };
  for (const auto& c : cases) {
    drawing::FrameSnapshot view;
    view.size = {c.view_width, 700};
    view.framebuffer_size = {c.view_width * 2, 1400};
    view.pixel_scale = 2.0f;
    view.screen_overlay.push_back({});
    view.annotations.push_back({});
    view.working_marks.push_back({});
    const drawing::FrameSnapshot fitted =
        FitViewToExport(view, {.width = c.width, .height = c.height, .include_guides = true});
    EXPECT_FLOAT_EQ(fitted.pixel_scale, c.scale) << c.view_width << " " << c.width;
    EXPECT_EQ(fitted.size, c.logical) << c.view_width << " " << c.width;
    EXPECT_EQ(fitted.framebuffer_size,
              (cgmath::Size<int32_t>{static_cast<int32_t>(c.width), static_cast<int32_t>(c.height)}));
    EXPECT_FALSE(fitted.axes);
    EXPECT_FALSE(fitted.overlay_on);
    EXPECT_FALSE(fitted.tool_overlay_on);
    EXPECT_TRUE(fitted.guides_on);
    EXPECT_TRUE(fitted.screen_overlay.empty());
    EXPECT_EQ(fitted.annotations.size(), 1u);
    EXPECT_TRUE(fitted.working_marks.empty()) << "selection highlights, the context boundary, a dialog's preview";
  }
}

}  // namespace
}  // namespace app
