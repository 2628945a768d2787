// A runtime over an empty document, with script files written to a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "application/document/Document.h"
#include "scripting/Runtime.h"

namespace scripting::testing {

// Gives each test its own document, runtime and temporary folder, so nothing a script leaves
// behind reaches the next test. SetUp has to run before any helper, because it makes both the
// folder and the runtime. RunText sends a script through a file on disk while Console passes the
// text straight on, and both work on the same document_.
class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests that run at the same time in separate folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("quarvel-scripting-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    runtime_ = std::move(*Runtime::Create());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(std::string_view name, std::string_view text) {
    const std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  RunResult RunText(std::string_view text, RunOptions options = {}) {
    return runtime_->RunFile(document_, Write("main.js", text), std::move(options));
  }
  RunResult Console(std::string_view text, RunOptions options = {}) {
    return runtime_->RunConsole(document_, text, std::move(options));
  }

  std::filesystem::path folder_;
  document::Document document_{model::Model(), {}};
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace scripting::testing
