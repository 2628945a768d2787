// The automation protocol starts with the App, before any window: standard input must be a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"

namespace app {
namespace {

TEST(McpStartDeathTest, StandardInputThatIsNoPipeEndsTheProgram) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "quarvel_mcp_start_input.txt";
  std::ofstream(file) << R"({"jsonrpc":"2.0","id":1,"method":"ping"})" << '\n';
  for (const char* input : {file.c_str(), "/dev/null"}) {
    EXPECT_EXIT(
        {
          const int descriptor = open(input, O_RDONLY);
          dup2(descriptor, STDIN_FILENO);
          AppOptions options;
          options.mcp_mode = mcp::Mode::kInput;
          App started(std::move(options));
        },
        ::testing::ExitedWithCode(1), "^quarvel: MCP input must be a pipe\n$")
        << input;
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace app
