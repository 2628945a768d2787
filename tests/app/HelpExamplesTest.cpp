// The examples `quarvel --help` prints, each run as printed by the built program in a folder holding model.qrvl: the
// snapshot runs without a display, the windowed runs on a virtual X server (AppWindowUnderXvfb), where the test closes
// the window the way a window manager's close button does.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "application/samples/SampleModels.h"
#include "foundation/version/ProgramVersion.h"
#include "xtest/XTestDriver.h"

namespace {

namespace fs = std::filesystem;
using app_test::ProgramRun;
using namespace std::chrono_literals;

struct Example {
  const char* command;
  // A snapshot run writes this image and ends by itself; a windowed run shows a window of this title until closed.
  const char* image = nullptr;
  const char* window_title = nullptr;
  // Serves automation over its standard input, which must then be a pipe.
  bool automation = false;
  // Prints the program's version to standard output and ends at once.
  bool prints_version = false;
};

constexpr Example kExamples[] = {
    {.command = "quarvel", .window_title = "Quarvel"},
    {.command = "quarvel model.qrvl", .window_title = "Quarvel - model.qrvl"},
    {.command = "quarvel --mcp=agent [model.qrvl]", .window_title = "Quarvel - model.qrvl", .automation = true},
    {.command = "quarvel model.qrvl --snapshot-viewport viewport.png", .image = "viewport.png"},
    {.command = "quarvel model.qrvl --snapshot-ui interface.png", .image = "interface.png"},
    {.command = "quarvel --version", .prints_version = true},
};

// The command's words, an optional one ("[model.qrvl]") given.
std::vector<std::string> Words(const std::string& command) {
  std::istringstream stream(command);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) {
    if (word.starts_with('[') && word.ends_with(']')) word = word.substr(1, word.size() - 2);
    words.push_back(word);
  }
  return words;
}

// Environment entries, "NAME=value".
// Sanitizer builds start slowly on a loaded machine.
constexpr auto kRunLimit = 180s;

class HelpExamples : public app_test::ScratchFolderTest {
 protected:
  // A folder of the example's own, holding the sample project as model.qrvl.
  fs::path ExampleFolder(const Example& example) {
    const fs::path folder = Folder("example-" + std::to_string(&example - kExamples));
    const application::SampleModel& sample = application::GetSampleModels().front();
    std::ofstream(folder / "model.qrvl", std::ios::binary)
        .write(reinterpret_cast<const char*>(sample.project.data()),
               static_cast<std::streamsize>(sample.project.size()));
    return folder;
  }
};

TEST_F(HelpExamples, TheHelpPrintsExactlyTheExamplesTheTestsRun) {
  ProgramRun help(QUARVEL_PROGRAM, folder_, {"--help"});
  ASSERT_TRUE(help.Started());
  ASSERT_EQ(help.Wait(kRunLimit), 0) << help.Errors();
  const std::string text = help.Output();
  constexpr std::string_view kHeading = "\nExamples:\n";
  const size_t start = text.find(kHeading);
  ASSERT_NE(start, std::string::npos) << text;
  std::vector<std::string> printed;
  std::istringstream lines(text.substr(start + kHeading.size()));
  for (std::string line; std::getline(lines, line) && line.starts_with("  ");) printed.push_back(line.substr(2));
  std::vector<std::string> tested;
  for (const Example& example : kExamples) tested.emplace_back(example.command);
  EXPECT_EQ(printed, tested);
}

TEST_F(HelpExamples, SnapshotExamplesWriteTheirImageAndEnd) {
  for (const Example& example : kExamples) {
    if (example.image == nullptr) continue;
    SCOPED_TRACE(example.command);
    const fs::path folder = ExampleFolder(example);
    const std::vector<std::string> words = Words(example.command);
    ProgramRun run(QUARVEL_PROGRAM, folder, {words.begin() + 1, words.end()});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kRunLimit), 0) << run.Errors();
    EXPECT_EQ(run.Errors(), "") << "a successful run is quiet on standard error";
    int width = 0;
    int height = 0;
    int channels = 0;
    EXPECT_EQ(stbi_info((folder / example.image).c_str(), &width, &height, &channels), 1);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 640);
  }
}

TEST_F(HelpExamples, PrintingExamplesPrintAndEnd) {
  for (const Example& example : kExamples) {
    if (!example.prints_version) continue;
    SCOPED_TRACE(example.command);
    const std::vector<std::string> words = Words(example.command);
    ProgramRun run(QUARVEL_PROGRAM, ExampleFolder(example), {words.begin() + 1, words.end()});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kRunLimit), 0) << run.Errors();
    EXPECT_EQ(run.Output(), std::string("Quarvel ") + version::kProgramVersion + "\n");
  }
}

// Named for AppWindowUnderXvfb, which runs it on its virtual X server.
using AppWindowHelpExamples = HelpExamples;

TEST_F(AppWindowHelpExamples, WindowedExamplesShowTheirWindowAndEndWhenItIsClosed) {
  if (!std::getenv("QUARVEL_WINDOW_TESTS")) GTEST_SKIP() << "runs under Xvfb: ctest -R AppWindowUnderXvfb";
  auto driver = xtest::XTestDriver::Open();
  ASSERT_TRUE(driver.has_value()) << driver.error();
  for (const Example& example : kExamples) {
    if (example.window_title == nullptr) continue;
    SCOPED_TRACE(example.command);
    const std::vector<std::string> words = Words(example.command);
    // The GL driver unloaded at the end of a windowed run leaves allocations that look leaked from an unknown module
    // (as tests/platform/LeakCheck.cpp says); the snapshot runs keep leak checking.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ProgramRun run(QUARVEL_PROGRAM, ExampleFolder(example), {words.begin() + 1, words.end()},
                   {std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"},
                   example.automation ? app_test::Input::kPipe : app_test::Input::kInherited);
    ASSERT_TRUE(run.Started());
    // The title names the model once it has loaded.
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (run.Running() && !driver->WindowOrigin(example.window_title) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(run.Running()) << "the program ended before its window showed: " << run.Errors();
    ASSERT_TRUE(driver->WindowOrigin(example.window_title)) << "no window titled " << example.window_title;
    EXPECT_TRUE(driver->RequestClose(example.window_title));
    driver->Sync();
    EXPECT_EQ(run.Wait(kRunLimit), 0) << run.Errors();
    // Automation logs on standard error, its standard output being the protocol's.
    if (!example.automation) {
      EXPECT_EQ(run.Errors(), "") << "a windowed start is quiet on standard error";
    }
  }
}

}  // namespace
