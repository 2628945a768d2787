// Reading an SKP file from disk: the checks on its path and size.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "openskp/ReadSkpFile.h"

namespace openskp {
namespace {

// Writes small files into a temporary folder and checks which ones the reader accepts and how it
// refuses the others. Each test gets its own folder, named after the test, which is created before
// it and removed with its contents afterwards. `Write` closes the stream before returning the
// path, so the reader sees the complete content.
class ReadSkpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("skp-read-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const std::string& name, std::string_view content) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(ReadSkpFile, ReadsAnyCaseOfTheExtension) {
  EXPECT_EQ(read_skp_file(Write("MODEL.SKP", "bytes")), (std::vector<uint8_t>{'b', 'y', 't', 'e', 's'}));
  EXPECT_TRUE(read_skp_file(Write("empty.skp", "")).empty());
}

TEST_F(ReadSkpFile, RefusesWithTheReason) {
  struct Case {
    std::string name;
    std::string message;
  };
  // Only the part after the last dot counts, the message shows it in lower case, and a name
  // without a dot leaves the end of the message blank.
  const Case cases[] = {{"model.skp.bak", "Expected a .skp file, got: .bak"},
                        {"model", "Expected a .skp file, got: "},
                        {"model.SKB", "Expected a .skp file, got: .skb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read_skp_file(Write(c.name, "x"));
      FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  try {
    read_skp_file(folder_ / "missing.skp");
    FAIL() << "a missing file was read";
  } catch (const std::filesystem::filesystem_error& error) {
    // Comparing with `std::errc` goes by meaning, so it does not depend on the platform's own
    // error number.
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(error.what()).find("File not found"), std::string::npos);
  }
}

TEST_F(ReadSkpFile, RefusesAFileOver4GiBBeforeReadingIt) {
  const auto path = Write("huge.skp", "");
  std::filesystem::resize_file(path, kMaxSkpFileBytes + 1);  // sparse: no disk space is used
  try {
    read_skp_file(path);
    FAIL() << "read a file over the limit";
  } catch (const std::runtime_error& error) {
    // A `filesystem_error` is also a `runtime_error`, so the exact text is what tells the size
    // check from a failed read.
    EXPECT_STREQ(error.what(), "File exceeds the supported size of 4 GiB");
  }
}

}  // namespace
}  // namespace openskp
