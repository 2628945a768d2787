/*
 * Draws an empty model into an offscreen target and checks the pixels, the image size and the
 * files written from it. RenderSnapshot fills the target and WriteSnapshot stores what the target
 * holds, so each test renders before it writes. Export settings give the image its own size and
 * leave the interface out; without them the view's size applies and the interface callback runs.
 * The last test checks that the presenter hands on the renderer's result.
 */
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "GfxTestSupport.h"
#include "app/ImageExport.h"
#include "app/RendererPresenter.h"
#include "app/SnapshotCapture.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"

namespace app {
namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads four bytes with the highest first, as PNG stores its numbers: 00 00 00 28 gives 40. The
// caller must make sure that at + 3 lies inside the vector, because the index is not checked.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

class SnapshotCaptureTest : public gfx_test::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    auto initialized = renderer_.Initialize(4);
    ASSERT_TRUE(initialized.has_value()) << initialized.error().message;
    folder_ = std::filesystem::temp_directory_path() / "app_snapshot_capture";
    // Files left by an interrupted run are cleared first, so an old image cannot pass for a new
    // one.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The target and the renderer give up their resources before the base class takes down what
    // its own SetUp provided.
    target_.Release();
    renderer_.Shutdown();
    std::filesystem::remove_all(folder_);
    GfxTest::TearDown();
  }

  // A studio view of the empty model, as the window shows it.
  static drawing::FrameSnapshot WindowView() {
    // The 96 by 64 size differs from the sizes the export tests ask for, so the result shows
    // whether the settings or the view decided it.
    drawing::FrameSnapshot view;
    view.camera = camera::Camera::MakeCamera({10, -10, 8}, {0, 0, 0}, {0, 0, 1}, true, 45);
    view.size = {96, 64};
    view.framebuffer_size = {96, 64};
    view.environment.backdrop = {201, 204, 207};
    return view;
  }

  render::Renderer renderer_;
  render::SnapshotTarget target_;
  std::filesystem::path folder_;
};

TEST_F(SnapshotCaptureTest, AnImageExportIsWrittenAtItsOwnSize) {
  const application::ExportImageAction settings{.width = 40, .height = 30};
  bool interface_drawn = false;
  auto rendered = RenderSnapshot(renderer_, target_, WindowView(), settings, [&] { interface_drawn = true; });
  ASSERT_TRUE(rendered.has_value()) << rendered.error();
  EXPECT_FALSE(interface_drawn) << "an exported image never shows the interface";

  const QueuedSnapshot snapshot{.path = folder_ / "shot.png", .image = settings};
  ASSERT_TRUE(WriteSnapshot(target_, snapshot).has_value());
  const std::vector<uint8_t> png = ReadFile(snapshot.path);
  // The header checks below read up to byte 23. A PNG has an 8-byte signature, then a 4-byte
  // length and the 4-byte chunk type, which puts the width at byte 16 and the height at byte 20.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ((std::array<uint8_t, 4>{png[0], png[1], png[2], png[3]}), (std::array<uint8_t, 4>{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(BigEndian(png, 16), 40u);
  EXPECT_EQ(BigEndian(png, 20), 30u);

  // The studio backdrop fills the image.
  auto pixels = target_.ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(gfx_test::PixelAt(*pixels, 40, 2, 2).a, 255);
}

TEST_F(SnapshotCaptureTest, TransparentPngAndJpegExports) {
  application::ExportImageAction settings{.width = 16, .height = 16, .transparent_background = true};
  ASSERT_TRUE(RenderSnapshot(renderer_, target_, WindowView(), settings, {}).has_value());
  auto pixels = target_.ReadPixels();
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(gfx_test::PixelAt(*pixels, 16, 1, 1).a, 0) << "nothing covers the corner of an empty model";

  // Only the format changes, so transparency is still requested for a JPEG, which has no alpha
  // channel. The image is rendered again because the target still holds the picture made for PNG.
  settings.format = kImageFormatJpeg;
  ASSERT_TRUE(RenderSnapshot(renderer_, target_, WindowView(), settings, {}).has_value());
  const QueuedSnapshot snapshot{.path = folder_ / "shot.jpg", .image = settings};
  ASSERT_TRUE(WriteSnapshot(target_, snapshot).has_value());
  const std::vector<uint8_t> jpeg = ReadFile(snapshot.path);
  ASSERT_GT(jpeg.size(), 2u);
  // FF D8 is the marker that opens a JPEG file.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
}

TEST_F(SnapshotCaptureTest, AWindowSnapshotHasTheViewsSizeAndTheInterface) {
  bool interface_drawn = false;
  ASSERT_TRUE(RenderSnapshot(renderer_, target_, WindowView(), std::nullopt, [&] { interface_drawn = true; }));
  EXPECT_TRUE(interface_drawn);
  EXPECT_EQ(target_.GetSize(), (std::pair<int32_t, int32_t>{96, 64}));
}

TEST_F(SnapshotCaptureTest, AFolderThatIsNotThereFailsTheWrite) {
  // The render has to succeed first, so that the failure below can only come from writing the
  // file.
  ASSERT_TRUE(RenderSnapshot(renderer_, target_, WindowView(), std::nullopt, {}));
  auto written = WriteSnapshot(target_, {.path = folder_ / "missing" / "shot.png"});
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("does not exist"), std::string::npos) << written.error();
}

TEST_F(SnapshotCaptureTest, ThePresenterPassesTheUploadsOutcomeOnUnchanged) {
  RendererPresenter presenter(renderer_);
  EXPECT_TRUE(presenter.PresentScene(drawing::RenderScene{}).has_value());

  // This renderer is never initialized, so it refuses the scene. The second upload below is made
  // directly and has to give the same message as the one that went through the presenter.
  render::Renderer stopped;
  auto refused = RendererPresenter(stopped).PresentScene(drawing::RenderScene{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), stopped.UploadScene(drawing::RenderScene{}).error().message);
}

}  // namespace
}  // namespace app
