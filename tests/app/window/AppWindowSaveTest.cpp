#include "AppWindowFixture.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

constexpr int32_t kKeyS = 'S';

class AppWindowSave : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
};

TEST_F(AppWindowSave, AHeldCtrlSSavesOnce) {
  const std::filesystem::path project = folder_ / "held.qrvl";
  const int exit_code =
      Run({}, {Settled(), Do([&] { ASSERT_TRUE(Impl().session.SaveAs(project).has_value()); }), Do([&] {
                 std::filesystem::remove(project);
                 KeyDown(kKeyS, platform::kModifierCtrl);
               }),
               WaitFor([&] { return std::filesystem::exists(project); }, "the save"), Do([&] {
                 // A save of the repeats would bring the file back.
                 std::filesystem::remove(project);
                 for (int repeat = 0; repeat < 5; ++repeat) KeyDown(kKeyS, platform::kModifierCtrl, true);
               }),
               Frames(5), Do([&] { KeyUp(kKeyS, platform::kModifierCtrl); }), Frames(3),
               Do([&] { EXPECT_FALSE(std::filesystem::exists(project)) << "a repeat saved again"; })});
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace app::window_test
