// SKP files in the real window: dropped on it and picked in the File > Open dialog, and hostile files refused with
// their reason while the open document stays.
#include <fstream>

#include "AppWindowFixture.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "writer/House.h"

namespace app::window_test {
namespace {

// The helpers returning a Step only describe a wait, which is polled once Run plays the list;
// FaceCount, Write and BrickPixels act at once, so call them inside a Do step when they must see
// the window's state at that point.
class AppWindowSkp : public AppWindowTest {
 protected:
  static constexpr int32_t kOpenLetter = 'O';
  static constexpr int32_t kDismissKey = 256;
  static constexpr int32_t kHeldCtrlKey = 341;
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  Step DialogOpen(bool open) {
    return WaitFor([this, open] { return Impl().gui.IsModalActive() == open; }, open ? "the dialog" : "no dialog");
  }
  // The path is held by value because the step outlives this call. It passes at once if that
  // document is already open and idle.
  Step Opened(const std::filesystem::path& path) {
    return WaitFor([this, path] { return !Impl().IsBusy() && Impl().session.GetDocumentPath() == path; },
                   "the opened file");
  }
  size_t FaceCount() { return Impl().session.GetModel().GetRootEntities().GetFaces().size(); }
  // The temporary stream closes at the end of its statement, so the file is complete on disk
  // before its path is handed out.
  std::filesystem::path Write(const std::string& name, const skpwriter::Bytes& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return folder_ / name;
  }
  // The pixels of the brick texture's red: the house's walls are in view.
  int BrickPixels() const {
    int count = 0;
    // Every second pixel of every second row is sampled, so a count of 500 stands for roughly 2000
    // pixels on screen.
    for (int y = 0; y < window_.height; y += 2) {
      for (int x = 0; x < window_.width; x += 2) {
        const Rgb pixel = PixelAt(x, y);
        // Red must lead both other channels by more than 60: (200, 90, 80) counts, a grey (200,
        // 200, 200) does not.
        count += pixel.r > pixel.g + 60 && pixel.r > pixel.b + 60 ? 1 : 0;
      }
    }
    return count;
  }

  // Kept in the fixture because one step stores it and a later one compares against it.
  uint64_t errors_before_ = 0;
};

TEST_F(AppWindowSkp, OpensByDropAndByTheOpenDialogAndRefusesHostileFilesKeepingTheDocument) {
  const std::filesystem::path house = Write("house.skp", skpwriter::HouseFile());
  skpwriter::Bytes truncated = skpwriter::HouseFile();
  // A ZIP's central directory lies at its end, so keeping the first two thirds, 6000 of 9000 bytes
  // say, cuts it off.
  truncated.resize(truncated.size() * 2 / 3);
  skpwriter::Bytes bad_header = skpwriter::HouseFile();
  // Flipping all bits of one byte is sure to change it, whatever it held.
  bad_header[1] ^= 0xFF;
  const struct {
    std::filesystem::path path;
    std::string reason;
  } hostile[] = {
      {Write("cut.skp", truncated), "Invalid ZIP container"},
      {Write("bomb.skp", skpwriter::SkpFile("{23.0.419}", {{"model.dat", skpwriter::Bytes(8 << 20, 0)}}, 0,
                                            skpwriter::Packing::kDeflated)),
       "likely a decompression bomb"},
      {Write("header.skp", bad_header), "bad header magic"},
  };

  std::vector<Step> steps{
      Settled(), Do([&] { Impl().state.last_folder = folder_; }), RealDrop(house), Opened(house), Frames(5), Do([&] {
        SaveScreenshot("skp_dropped");
        EXPECT_EQ(FaceCount(), 3u);
        EXPECT_GT(BrickPixels(), 500);
      })};
  for (const auto& file : hostile) {
    // Read when the step runs, since each earlier refusal has raised the count by then.
    steps.push_back(Do([this] { errors_before_ = Impl().session.GetErrorCount(); }));
    steps.push_back(RealDrop(file.path));
    steps.push_back(
        WaitFor([this] { return !Impl().IsBusy() && Impl().session.GetErrorCount() > errors_before_; }, "the refusal"));
    steps.push_back(DialogOpen(true));
    steps.push_back(Frames(2));
    steps.push_back(Do([&, file] {
      const std::string error = Presentation().last_error;
      EXPECT_NE(error.find("failed to parse '" + file.path.string() + "'"), std::string::npos) << error;
      EXPECT_NE(error.find(file.reason), std::string::npos) << error;
      EXPECT_EQ(Impl().session.GetDocumentPath(), house);
      EXPECT_EQ(FaceCount(), 3u);
      if (file.path.filename() == "bomb.skp") SaveScreenshot("skp_refused");
      Key(kDismissKey);
    }));
    // The dialog must be gone before the next drop, or the next wait for one would be met by this
    // one.
    steps.push_back(DialogOpen(false));
  }
  // Without emptying the document, the faces left from the drop would satisfy the final checks.
  steps.push_back(Do([this] { ASSERT_TRUE(Impl().session.Apply(application::NewDocumentAction{}).has_value()); }));
  steps.push_back(WaitFor([this] { return !Impl().IsBusy() && FaceCount() == 0; }, "an empty document"));
  steps.push_back(Do([this] {
    Key(kOpenLetter, platform::kModifierCtrl);
    // Ctrl is let go before the file name is typed.
    KeyUp(kHeldCtrlKey);
  }));
  steps.push_back(DialogOpen(true));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { Type("house.skp"); }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { SaveScreenshot("skp_open_dialog"); }));
  // The Open button.
  steps.push_back(Do([this] { Click(688, 552); }));
  steps.push_back(Opened(house));
  steps.push_back(Frames(5));
  steps.push_back(Do([this] {
    SaveScreenshot("skp_opened");
    EXPECT_EQ(FaceCount(), 3u);
    EXPECT_GT(BrickPixels(), 500);
  }));
  // The steps run only here, while the locals they hold by reference are still alive.
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
