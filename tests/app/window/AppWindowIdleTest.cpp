#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The grid the benchmarks measure on, so the idle test rests on the same model.
#include "../../../bench/model/PlanarGrid.h"
#include "AppWindowFixture.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "platform/Window.h"
#include "xtest/XTestDriver.h"

namespace app::window_test {
namespace {

using Clock = std::chrono::steady_clock;

// The goal for a window that shows a model and waits for the user: under 2% of one core.
constexpr double kIdleCoreShare = 0.02;
constexpr double kRestSeconds = 5.0;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct RestRecord {
  double wall_seconds = 0;
  double cpu_seconds = 0;
  uint64_t frames = 0;
};

// Returns once a whole second has passed without a frame, or after ten seconds of frames; a window that never stops
// drawing then fails on the frames it draws while measured.
void WaitForQuietFrames() {
  constexpr auto kQuiet = std::chrono::seconds(1);
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  uint64_t frames = platform::FrameCount();
  while (Clock::now() < give_up) {
    std::this_thread::sleep_for(kQuiet);
    const uint64_t now = platform::FrameCount();
    if (now == frames) return;
    frames = now;
  }
}

class AppWindowIdle : public AppWindowTest {
 protected:
  void TearDown() override {
    if (waker_.joinable()) waker_.join();
    AppWindowTest::TearDown();
  }

  // Waits until the model has loaded and the layout settled, lets the App rest on its own for `seconds` while the
  // process's CPU time and the frames drawn are counted, then wakes it with a real pointer move.
  std::vector<Step> RestAfterSettling(double seconds, std::shared_ptr<RestRecord> record) {
    auto woken = std::make_shared<std::atomic<bool>>(false);
    return {
        WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a loaded model and a settled layout",
                4000),
        Frames(5),
        Do([this, seconds, record, woken] {
          SaveScreenshot(std::string("idle_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
          auto driver = xtest::XTestDriver::Open();
          ASSERT_TRUE(driver.has_value()) << driver.error();
          const auto origin = driver->WindowOrigin(Impl().window_title);
          ASSERT_TRUE(origin.has_value());
          SetResting(true);
          // The waker takes the figures of the rest itself: from when the frames owed to the last input are drawn
          // (a second without one), to just before the frames its move brings.
          waker_ = std::thread([driver = std::make_shared<xtest::XTestDriver>(std::move(*driver)), seconds, record,
                                woken, target = xtest::ScreenPoint{origin->x + 480, origin->y + 330}] {
            WaitForQuietFrames();
            const uint64_t first_frame = platform::FrameCount();
            const auto start = Clock::now();
            const double cpu_start = ProcessCpuSeconds();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            record->cpu_seconds = ProcessCpuSeconds() - cpu_start;
            record->wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
            record->frames = platform::FrameCount() - first_frame;
            woken->store(true);
            driver->MovePointer(target);
            driver->Sync();
          });
        }),
        WaitFor([woken] { return woken->load(); }, "the end of the rest"),
        Do([this] { SetResting(false); }),
    };
  }

  void ExpectRested(const RestRecord& record) {
    EXPECT_GE(record.wall_seconds, kRestSeconds);
    EXPECT_LT(record.cpu_seconds, kIdleCoreShare * record.wall_seconds)
        << record.cpu_seconds << " s of CPU over " << record.wall_seconds << " s";
    EXPECT_EQ(record.frames, 0u);
  }

  std::thread waker_;
};

TEST_F(AppWindowIdle, AnEmptyModelRestsUntilInputComes) {
  auto record = std::make_shared<RestRecord>();
  ASSERT_EQ(Run({}, RestAfterSettling(kRestSeconds, record)), 0);
  ExpectRested(*record);
}

// 317 by 317 squares: 100,489 faces.
TEST_F(AppWindowIdle, ALargeGridRestsUntilInputComes) {
  const std::filesystem::path grid = folder_ / "grid.qrvl";
  auto bytes = model::project::EncodeProject(model::bench::BuildPlanarGrid(317, 317), std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  ASSERT_TRUE(model::project::WriteProjectFile(grid, *bytes).has_value());
  AppOptions options;
  options.model_path = grid;
  auto record = std::make_shared<RestRecord>();
  std::vector<Step> steps = RestAfterSettling(kRestSeconds, record);
  steps.push_back(
      Do([this] { EXPECT_EQ(Impl().session.GetModel().GetRootEntities().GetFaces().size(), 317u * 317u); }));
  ASSERT_EQ(Run(std::move(options), std::move(steps)), 0);
  ExpectRested(*record);
}

// A second edit waits a whole interval for its recovery copy: the window sleeps until then instead of polling.
TEST_F(AppWindowIdle, AnUnsavedModelWaitingForItsCopyRests) {
  setenv("QUARVEL_RECOVERY_SECONDS", "60", 1);
  const std::filesystem::path recovery = folder_ / "data" / "recovery";
  const auto copied = [recovery] {
    std::error_code error;
    for (std::filesystem::directory_iterator it(recovery, error), end; !error && it != end; it.increment(error)) {
      if (it->path().extension() == ".json") return true;
    }
    return false;
  };
  auto record = std::make_shared<RestRecord>();
  std::vector<Step> steps{Do([this] { AddFold(); }), WaitFor(copied, "the first recovery copy"),
                          Do([this] { AddFold(); })};
  std::ranges::move(RestAfterSettling(kRestSeconds, record), std::back_inserter(steps));
  steps.push_back(Do([this] { EXPECT_TRUE(Impl().session.HasUnsavedChanges()); }));
  const int exit_code = Run({}, std::move(steps));
  unsetenv("QUARVEL_RECOVERY_SECONDS");
  ASSERT_EQ(exit_code, 0);
  ExpectRested(*record);
}

}  // namespace
}  // namespace app::window_test
