// The file browser's Thumbnails view over a folder of 300 pictures at 1920 x 1080: one GUI frame while the
// thumbnails of the squares in view decode in the background two at a time, and, reported beside it, the time
// until every picture in view shows its thumbnail. Textures are counted, not made: the frame's own work is timed.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "HeadlessImGuiContext.h"
#include "files/detail/ImFileBrowser.h"
#include "foundation/image/PngEncode.h"
#include "gui/TextureUploader.h"

namespace gui {
namespace {

constexpr int kPictures = 300;

class CountingUploader final : public TextureUploader {
 public:
  std::optional<TextureId> Upload(const image::ImageBitmap&) override { return next_++; }
  void Release(TextureId) override {}
  [[nodiscard]] TextureId Uploaded() const { return next_ - 1; }

 private:
  TextureId next_ = 1;
};

class PictureFolder {
 public:
  PictureFolder() : path_(std::filesystem::temp_directory_path() / ("quarvel-thumbs-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    image::ImageBitmap bitmap{640, 480, {}};
    bitmap.pixels.resize(640u * 480u * 4u);
    for (size_t at = 0; at < bitmap.pixels.size(); ++at) bitmap.pixels[at] = static_cast<uint8_t>(at * 7 % 251);
    const std::vector<uint8_t> png = *image::EncodePng(bitmap);
    for (int index = 0; index < kPictures; ++index) {
      std::ofstream(path_ / ("picture" + std::to_string(index) + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
  }
  ~PictureFolder() { std::filesystem::remove_all(path_); }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class HeadlessBrowser {
 public:
  explicit HeadlessBrowser(const std::filesystem::path& folder) {
    browser_.Open("PNG image{.png}", {folder, "Untitled.png"}, "Export");
    browser_.SetViewMode(ViewMode::kThumbnails);
  }
  ~HeadlessBrowser() { browser_.Close(); }
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  void Frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Browser", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    benchmark::DoNotOptimize(browser_.Draw());
    ImGui::End();
    ImGui::Render();
  }
  [[nodiscard]] TextureId Uploaded() const { return uploader_.Uploaded(); }

 private:
  bench::HeadlessImGuiContext context_{{1920, 1080}};
  CountingUploader uploader_;
  detail::ImFileBrowser browser_{&uploader_};
};

void BM_ThumbnailsFrameWhileDecoding(benchmark::State& state) {
  const PictureFolder folder;
  HeadlessBrowser browser(folder.Path());
  const auto start = std::chrono::steady_clock::now();
  TextureId last = 0;
  auto settled = start;
  for (auto _ : state) {
    browser.Frame();
    if (browser.Uploaded() != last) {
      last = browser.Uploaded();
      settled = std::chrono::steady_clock::now();
    }
  }
  // The decodes of the view keep running after the timed frames: wait for the rest, untimed.
  for (int quiet = 0; quiet < 200; ++quiet) {
    browser.Frame();
    if (browser.Uploaded() != last) {
      last = browser.Uploaded();
      settled = std::chrono::steady_clock::now();
      quiet = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  state.counters["thumbnails"] = static_cast<double>(last);
  state.counters["all_shown_s"] = std::chrono::duration<double>(settled - start).count();
}
BENCHMARK(BM_ThumbnailsFrameWhileDecoding)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace gui
