// Snapshot runs of the whole program without a display: the App draws into an offscreen framebuffer.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "application/samples/SampleModels.h"
#include "writer/House.h"

namespace app {
namespace {

// A decoded image with four bytes per pixel, freed by stb's own function when the struct goes
// away. Null pixels mean that the file could not be read, so tests check the pointer before they
// ask for a brightness.
struct Png {
  int width = 0;
  int height = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels{nullptr, &stbi_image_free};

  int Brightness(int x, int y) const {
    // Rows follow each other without padding. In a 960 pixel wide image the point (700, 4) starts
    // at byte (4 * 960 + 700) * 4 = 18160. Alpha is left out of the average, and x and y must lie
    // inside the image.
    const stbi_uc* pixel = pixels.get() + (static_cast<size_t>(y) * width + x) * 4;
    return (pixel[0] + pixel[1] + pixel[2]) / 3;
  }
};

Png ReadPng(const std::filesystem::path& path) {
  Png png;
  int channels = 0;
  // The last argument makes stb deliver four channels whatever the file has, which the pixel
  // arithmetic above depends on; the count in the file goes to channels and is not used. On
  // failure stb returns null.
  png.pixels.reset(stbi_load(path.c_str(), &png.width, &png.height, &channels, 4));
  return png;
}

class SnapshotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture do not delete or read
    // each other's files when they run side by side.
    folder_ = std::filesystem::temp_directory_path() /
              ("app_snapshot_run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  AppOptions Options() const {
    AppOptions options;
    // The log and the other application data end up below the test folder, where the tests read
    // quarvel.log and TearDown removes everything.
    options.app_data = folder_ / "data";
    // The order matters: the test with an unwritable snapshot replaces the path of the first entry
    // and expects the second one to be written.
    options.snapshots = {{.path = folder_ / "view.png", .kind = SnapshotKind::kViewport},
                         {.path = folder_ / "window.png", .kind = SnapshotKind::kWindow}};
    return options;
  }

  std::filesystem::path folder_;
};

TEST_F(SnapshotRun, WritesTheViewAndTheWholeWindow) {
  ASSERT_EQ(RunApp(Options()), 0);
  const Png view = ReadPng(folder_ / "view.png");
  const Png window = ReadPng(folder_ / "window.png");
  ASSERT_TRUE(view.pixels && window.pixels);
  EXPECT_EQ(view.width, 960);
  EXPECT_EQ(view.height, 640);
  EXPECT_EQ(window.width, 960);
  EXPECT_EQ(window.height, 640);
  // The studio backdrop is light; the interface's menu, tool and status bars are dark.
  EXPECT_GT(view.Brightness(700, 4), 150);
  // At a height of 640, row 636 lies 4 pixels above the bottom edge. The same points are bright in
  // the view and dark in the window, which shows that only the second image contains the
  // interface.
  EXPECT_GT(view.Brightness(700, 636), 150);
  EXPECT_LT(window.Brightness(700, 4), 80);
  EXPECT_LT(window.Brightness(700, 60), 80);
  EXPECT_LT(window.Brightness(700, 636), 80);
  // A point at half height near the left edge, where the light view is still visible between the
  // dark bars.
  EXPECT_GT(window.Brightness(40, 320), 150);
}

TEST_F(SnapshotRun, TheModelNamedOnTheCommandLineIsLoadedBeforeTheSnapshot) {
  const application::SampleModel& sample = application::GetSampleModels().front();
  const std::filesystem::path project = folder_ / "sample.qrvl";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before RunApp opens it.
  std::ofstream(project, std::ios::binary)
      .write(reinterpret_cast<const char*>(sample.project.data()), static_cast<std::streamsize>(sample.project.size()));
  // This run without a model supplies the picture to compare with. It is read into memory at once
  // because the second run writes to the same view.png.
  ASSERT_EQ(RunApp(Options()), 0);
  const Png empty = ReadPng(folder_ / "view.png");

  AppOptions options = Options();
  options.model_path = project;
  ASSERT_EQ(RunApp(std::move(options)), 0);
  const Png loaded = ReadPng(folder_ / "view.png");
  ASSERT_TRUE(empty.pixels && loaded.pixels);
  const size_t bytes = static_cast<size_t>(empty.width) * empty.height * 4;
  // Two equal images would make mismatch run to the end of the first buffer, so any earlier
  // position proves that at least one byte differs. For 960 by 640 pixels the buffer has 2457600
  // bytes.
  const auto differing = std::mismatch(empty.pixels.get(), empty.pixels.get() + bytes, loaded.pixels.get());
  EXPECT_NE(differing.first, empty.pixels.get() + bytes) << "the model shows in the snapshot";
}

TEST_F(SnapshotRun, AModelThatDoesNotLoadFailsTheRunWithoutSnapshots) {
  AppOptions options = Options();
  options.model_path = folder_ / "missing.qrvl";
  EXPECT_EQ(RunApp(std::move(options)), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "view.png"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "window.png"));
}

TEST_F(SnapshotRun, ASnapshotThatCannotBeWrittenFailsTheRunButTheOthersAreTaken) {
  AppOptions options = Options();
  // The missing folder makes the first of the two snapshots fail. The second must still be
  // written, and the exit code alone reports the failure.
  options.snapshots.front().path = folder_ / "missing" / "view.png";
  EXPECT_EQ(RunApp(std::move(options)), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "window.png"));
}

// A model file from another program goes the same road: the writer's house is drawn; a damaged or hostile file ends
// the run with exit code 1, its reason in the log and no snapshot.
TEST_F(SnapshotRun, AnSkpFileIsDrawnAndAHostileOneEndsTheRunWithItsReason) {
  // The stream is closed before the path is returned, so the result can go straight into
  // model_path.
  const auto write = [&](const std::string& name, const skpwriter::Bytes& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return folder_ / name;
  };
  AppOptions options = Options();
  options.model_path = write("house.skp", skpwriter::HouseFile());
  ASSERT_EQ(RunApp(std::move(options)), 0);
  ASSERT_TRUE(ReadPng(folder_ / "view.png").pixels);
  // Without removing the good run's images, the checks further down that no snapshot exists would
  // find these old ones.
  std::filesystem::remove(folder_ / "view.png");
  std::filesystem::remove(folder_ / "window.png");

  skpwriter::Bytes truncated = skpwriter::HouseFile();
  // A ZIP container keeps its central directory at the end, so losing the last third takes away
  // what a reader needs to find the entries.
  truncated.resize(truncated.size() * 2 / 3);
  skpwriter::Bytes bad_header = skpwriter::HouseFile();
  // Flipping all eight bits is certain to change the byte, whatever it was, while the file keeps
  // its length.
  bad_header[1] ^= 0xFF;
  // The user reads the reason; where the reader stopped (its stage) is in the log only.
  const struct {
    const char* name;
    skpwriter::Bytes bytes;
    std::string reason;
    std::string stage;
  } cases[] = {
      {"cut.skp", truncated, "Invalid ZIP container", "Invalid ZIP container | stage=zip_extract"},
      {"bomb.skp",
       skpwriter::SkpFile("{23.0.419}", {{"model.dat", skpwriter::Bytes(8 << 20, 0)}}, 0,
                          skpwriter::Packing::kDeflated),
       "ZIP entry 'model.dat' declares an implausible compression ratio", "stage=zip_extract"},
      {"header.skp", bad_header, "(bad header magic)", "(bad header magic) | stage=header"},
      {"old.skp", skpwriter::SkpFile("{20.0.1}", {}),
       "the older-format model data is damaged: no CMaterial or CLayer class record found",
       "no CMaterial or CLayer class record found | stage=legacy_walk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppOptions hostile = Options();
    hostile.model_path = write(c.name, c.bytes);
    EXPECT_EQ(RunApp(std::move(hostile)), 1);
    std::ifstream log_file(folder_ / "data" / "quarvel.log");
    const std::string message{std::istreambuf_iterator<char>(log_file), std::istreambuf_iterator<char>()};
    // The case's file name is part of the text searched for, so a message about another case's
    // file cannot match.
    const std::string failed = "Could not load the model: failed to parse '" + (folder_ / c.name).string() + "': ";
    const size_t at = message.find(failed);
    ASSERT_NE(at, std::string::npos) << message;
    // Cuts out the one line that begins with the failure: the position of the next newline minus
    // at is its length. If no newline followed, substr would simply take the rest.
    const std::string shown = message.substr(at, message.find('\n', at) - at);
    // The search starts behind the prefix, so the reason has to come from the message itself and
    // not from the path in it.
    EXPECT_NE(shown.find(c.reason, failed.size()), std::string::npos) << shown;
    EXPECT_EQ(shown.find("stage="), std::string::npos) << shown;
    EXPECT_NE(message.find("The SKP reader stopped at: "), std::string::npos) << message;
    EXPECT_NE(message.find(c.stage), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "view.png"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "window.png"));
  }
}

// The --run-script file of a windowed run decides the run: a failing script, or a model it cannot run over, ends it
// with exit code 1 before any snapshot; a passing one leaves the snapshots to be taken after it.
TEST_F(SnapshotRun, TheStartupScriptRunsBeforeTheSnapshotsAndItsFailureDropsThem) {
  // This file exists but holds no project, so the third case fails while loading and not because a
  // path is missing.
  const std::filesystem::path bad_model = folder_ / "broken.qrvl";
  std::ofstream(bad_model) << "not a project";
  // The ran column is separate from snapshots because the throwing script logs its line before it
  // fails: it ran, yet no image may follow.
  const struct {
    const char* name;
    const char* script;
    bool bad_model;
    int code;
    bool snapshots;
    bool ran;
  } cases[] = {
      {"passing", "console.log('script ran: ' + quarvel.activeModel.entities.length)", false, 0, true, true},
      {"throwing", "console.log('script ran'); throw new Error('stop here')", false, 1, false, true},
      {"over a model that did not load", "console.log('script ran')", true, 1, false, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case starts with a new log and without images. A "script ran" line or a view.png from
    // the passing case would otherwise spoil the checks of the later ones.
    std::filesystem::remove_all(folder_ / "data");
    std::filesystem::remove(folder_ / "view.png");
    std::filesystem::remove(folder_ / "window.png");
    std::ofstream(folder_ / "script.js") << test.script;
    AppOptions options = Options();
    options.script_path = folder_ / "script.js";
    if (test.bad_model) options.model_path = bad_model;
    EXPECT_EQ(RunApp(std::move(options)), test.code);
    EXPECT_EQ(std::filesystem::exists(folder_ / "view.png"), test.snapshots);
    EXPECT_EQ(std::filesystem::exists(folder_ / "window.png"), test.snapshots);
    std::ifstream log_file(folder_ / "data" / "quarvel.log");
    const std::string log{std::istreambuf_iterator<char>(log_file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find("script ran") != std::string::npos, test.ran) << log;
    // The passing script prints the number of entities in the active model, which is 0 because
    // that case loads none.
    if (test.code == 0) {
      EXPECT_NE(log.find("script ran: 0"), std::string::npos) << log;
    }
    if (test.ran && test.code != 0) {
      EXPECT_NE(log.find("Error: stop here"), std::string::npos) << log;
    }
  }
}

// Restores an environment variable when the test ends.
class UnsetVariable {
 public:
  explicit UnsetVariable(const char* name) : name_(name) {
    // The value is copied into a string before the variable is removed, since the pointer from
    // getenv need not stay valid after that. An unset variable leaves value_ empty, which is
    // different from a variable set to an empty text.
    if (const char* value = std::getenv(name)) value_ = value;
    ::unsetenv(name);
  }
  ~UnsetVariable() {
    // A variable that did not exist before stays unset; one that did gets its old value back, with
    // 1 allowing setenv to overwrite.
    if (value_) ::setenv(name_, value_->c_str(), 1);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as the string literals used
  // below do.
  const char* name_;
  std::optional<std::string> value_;
};

TEST_F(SnapshotRun, AWindowedRunWithoutADisplaySaysWhatToDoInstead) {
  // Either variable could lead to a display, through X11 or Wayland, so both are removed. The two
  // objects live to the end of the test and therefore cover the run.
  const UnsetVariable display("DISPLAY");
  const UnsetVariable wayland("WAYLAND_DISPLAY");
  AppOptions options = Options();
  // With no snapshots requested the run needs a real window.
  options.snapshots.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunApp(std::move(options)), 1);
  const std::string message = ::testing::internal::GetCapturedStderr();
  // Only the beginning and the end of the message are fixed; the reason between them may vary with
  // the system.
  EXPECT_TRUE(message.starts_with("quarvel: cannot open a window: ")) << message;
  EXPECT_TRUE(
      message.ends_with(". Without a display use --snapshot-viewport or --snapshot-ui, or run under xvfb-run.\n"))
      << message;
}

}  // namespace
}  // namespace app
