#include "AppWindowFixture.h"

namespace app::window_test {
namespace {

bool IsDark(const Rgb& pixel) {
  return pixel.r < 80 && pixel.g < 80 && pixel.b < 80;
}
bool IsLight(const Rgb& pixel) {
  return pixel.r > 150 && pixel.g > 150 && pixel.b > 150;
}

using AppWindowLayout = AppWindowTest;

TEST_F(AppWindowLayout, BarsSurroundTheViewport) {
  const int exit_code =
      Run({}, {WaitFor([this] { return Impl().gui.IsSettled(); }, "a settled layout"), Frames(2), Do([this] {
                 SaveScreenshot("layout");
                 const int width = window_.width;
                 const int height = window_.height;
                 EXPECT_TRUE(IsDark(PixelAt(width / 2 + 100, 4))) << "menu bar";
                 EXPECT_TRUE(IsDark(PixelAt(width / 2, 60))) << "tool bar";
                 EXPECT_TRUE(IsLight(PixelAt(40, height / 2))) << "viewport";
                 EXPECT_TRUE(IsDark(PixelAt(width / 2 + 100, height - 4))) << "status bar";
                 const auto rect = Impl().gui.ViewportRect();
                 ASSERT_TRUE(rect);
                 EXPECT_GT(rect->y, 40);
                 EXPECT_LT(rect->y + rect->height, height - 10);
               })});
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace app::window_test
