// A temporary folder of font files for one test, removed with its contents afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TinyFont.h"

namespace fonts::test {

class FontFolder {
 public:
  // The process id and the test's name keep tests that run in parallel apart. The name comes from
  // the running test, so create the object inside one, and only one at a time, as a second would
  // use the same folder.
  FontFolder()
      : root_(std::filesystem::temp_directory_path() /
              ("font-folder-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~FontFolder() { std::filesystem::remove_all(root_); }
  FontFolder(const FontFolder&) = delete;
  FontFolder& operator=(const FontFolder&) = delete;

  std::filesystem::path Write(const std::string& name, const ByteList& bytes) const {
    std::filesystem::create_directories((root_ / name).parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(root_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return root_ / name;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace fonts::test
