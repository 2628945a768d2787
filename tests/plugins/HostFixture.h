// A plugin host over an empty document, with its data directory and plugins folder in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "application/document/Document.h"
#include "plugins/host/PluginDiscovery.h"
#include "plugins/host/PluginHost.h"
#include "scripting/Runtime.h"

namespace plugins::testing {

namespace fs = std::filesystem;

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quarvel-plugin-host-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(plugins_folder());
    runtime_ = std::move(*scripting::Runtime::Create());
    MakeHost();
  }
  void TearDown() override {
    host_.reset();
    fs::remove_all(root_);
  }

  fs::path plugins_folder() const { return root_ / "plugins"; }
  fs::path extensions_file() const { return root_ / "extensions.json"; }
  fs::path data_dir() const { return root_ / "plugin-data"; }
  fs::path settings_dir() const { return root_ / "plugin-settings"; }

  void MakeHost() {
    host_.reset();
    host_ = std::make_unique<PluginHost>(runtime_.get(), settings_dir(), extensions_file(), data_dir());
    host_->SetClock([this] { return now_ns_ += step_ns_; });
  }

  static void Put(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A plugin folder named by its id, with plugin.json asking for `permissions` (a JSON object text) and index.js.
  fs::path WritePlugin(std::string_view id, std::string_view source, std::string_view permissions = "{}") {
    const fs::path folder = plugins_folder() / std::string(id);
    Put(folder / "plugin.json",
        "{\"id\": \"" + std::string(id) + "\", \"name\": \"Plugin " + std::string(id) +
            "\", \"version\": \"1.0.0\", \"apiVersion\": 1, \"permissions\": " + std::string(permissions) + "}");
    Put(folder / "index.js", source);
    return folder;
  }

  static scripting::RunOptions Options(int64_t milliseconds = 60'000) {
    scripting::RunOptions options;
    options.time_limit = std::chrono::milliseconds(milliseconds);
    return options;
  }

  void LoadFolder() { host_->Load(document_, ScanPluginFolder(plugins_folder()), Options()); }

  PluginStatus StatusOf(std::string_view id) const {
    for (PluginStatus& status : host_->Statuses()) {
      if (status.manifest.id == id) return status;
    }
    ADD_FAILURE() << "no plugin " << id;
    return {};
  }

  // Runs the command and answers its error message, or "" when it succeeded.
  std::string Run(std::string_view plugin, std::string_view command, int64_t milliseconds = 60'000) {
    scripting::RunResult run = host_->RunCommand(document_, plugin, command, Options(milliseconds));
    return run ? std::string() : run.error().message;
  }

  // The first line of a script error, without its stack.
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

 public:
  // For helpers outside the test's own body.
  std::string RunCommand(std::string_view plugin, std::string_view command) { return Run(plugin, command); }
  static std::string FirstLineOf(const std::string& text) { return FirstLine(text); }

 protected:
  fs::path root_;
  int64_t now_ns_ = 1'000'000'000;
  // How far the clock moves at each reading.
  int64_t step_ns_ = 0;
  document::Document document_{model::Model(), {}};
  std::unique_ptr<scripting::Runtime> runtime_;
  std::unique_ptr<PluginHost> host_;
};

}  // namespace plugins::testing
