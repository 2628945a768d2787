// What a drop tells the program it came from: accepted when the window takes the file, whatever the length of the
// path list it read, and not accepted when it leaves the file alone.
#include <filesystem>
#include <fstream>
#include <string>

#include "AppWindowFixture.h"

namespace app::window_test {
// Its own namespace: the window tests compile together, and their file-local names would meet.
namespace drop {
namespace {

constexpr int32_t kEscapeKey = 256;

class AppWindowDrop : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
};

TEST_F(AppWindowDrop, TheDropIsAnsweredAcceptedWhenTheFileIsTaken) {
  using DropState = xtest::XTestDriver::DropState;
  std::vector<Step> steps{Settled()};
  // Names one letter apart: path lists of either length, odd and even.
  for (const char* name : {"box.obj", "boxx.obj"}) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
    steps.insert(steps.end(), {RealDrop(path, DropState::kFinished),
                               WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Import Options"), Frames(2),
                               Do([this] { Key(kEscapeKey); }),
                               WaitFor([this] { return !Impl().gui.IsModalActive() && !Impl().IsBusy(); },
                                       "the Import Options to close")});
  }
  const std::filesystem::path notes = folder_ / "notes.txt";
  std::ofstream(notes) << "not a model";
  steps.insert(steps.end(), {RealDrop(notes, DropState::kFinishedNotAccepted), Do([this] {
                               EXPECT_EQ(Presentation().last_error,
                                         "Choose a .skp or .qrvl file, or a file Quarvel or a plugin imports.");
                             })});
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace drop
}  // namespace app::window_test
