// Runs scripts that import the built-in plugins' modules, as compiled into the program, against an empty model;
// "./fake-context.js" stands in for the plugin host.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "FakeContext.h"
#include "application/document/Document.h"
#include "plugins/host/BuiltinPlugins.h"
#include "scripting/Runtime.h"

namespace plugins::testing {

// The head of a script that starts a plugin with the stand-in context: `plugin`, `model`, `context` and `record`
// are then in scope, and `makeContext`, `makeFile` and `makeUi` imported.
inline std::string StartPlugin(std::string_view id, std::string_view features = R"(["viewport", "previewBoxes"])") {
  return std::string(R"js(
import { makeContext, makeFile, makeUi } from "./fake-context.js";
import * as plugin from "./)js") +
         std::string(id) + R"js(/index.js";
const model = quarvel.activeModel;
const { context, record } = makeContext({ id: ")js" +
         std::string(id) + R"js(", name: "Plugin", version: "1.0.0" }, )js" + std::string(features) + R"js();
plugin.activate(context);
)js";
}

class BuiltinScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("quarvel-builtin-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    for (const BuiltinPlugin& plugin : BuiltinPlugins()) {
      for (const BuiltinFile& file : plugin.files)
        Write(std::string(plugin.id) + "/" + std::string(file.path), file.contents);
    }
    Write("fake-context.js", kFakeContextModule);
    runtime_ = std::move(*scripting::Runtime::Create());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Write(const std::string& name, std::string_view text) {
    const std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Runs `text` as a module beside the plugins' folders (so "./stl/index.js" imports the STL plugin) and returns
  // what it printed, or the error.
  std::string Run(std::string_view text) {
    Write("main.js", text);
    const scripting::RunResult result = runtime_->RunFile(document_, folder_ / "main.js", {});
    if (!result) return "error: " + result.error().message;
    return runtime_->Output();
  }

  std::filesystem::path folder_;
  document::Document document_{model::Model(), {}};
  std::unique_ptr<scripting::Runtime> runtime_;
};

}  // namespace plugins::testing
