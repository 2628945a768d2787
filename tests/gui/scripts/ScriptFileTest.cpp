// Script files through the editor: what loads saves back as the expected bytes (line feeds, spaces for tabs, a final
// line feed, characters beyond the basic plane whole), files that are not UTF-8 or too large are refused, a failed
// save leaves the old file, and the state file entry reads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../foundation/support/EnforceFilePermissions.h"
#include "editor/detail/CodeEditor.h"
#include "foundation/files/WholeFile.h"
#include "scripts/detail/ScriptEditorMemory.h"
#include "scripts/detail/ScriptFile.h"

namespace gui::detail {
namespace {

class ScriptFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests of this fixture that run at the same time do
    // not share files. Anything left in it by an earlier run is removed first.
    folder_ = std::filesystem::temp_directory_path() /
              ("quarvel-script-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // A test may have taken away the right to write in the folder. It has to come back before
    // remove_all, which cannot delete entries of a folder it may not write to.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path Write(const std::string& name, std::string_view bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is handed out.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }
  std::filesystem::path folder_;
};

TEST_F(ScriptFiles, LoadedFilesSaveAsLineFeedTextWithSpacesAndAFinalLineFeed) {
  // Each case follows one file through both directions: bytes is what lies on disk, shown is the
  // editor's text after loading, and saved is what comes out when that text is written again.
  struct Case {
    const char* name;
    std::string_view bytes;
    std::string_view shown;
    std::string_view saved;
  };
  // The line feed missing at the end of the second case appears at the save and not in the editor.
  // An empty file is the exception and stays empty. The three bytes EF BB BF at the start of a
  // file are the UTF-8 byte order mark, which passes through unchanged.
  const Case cases[] = {
      {"crlf", "a();\r\nb();\r\n", "a();\nb();\n", "a();\nb();\n"},
      {"no final line feed", "a();\nb();", "a();\nb();", "a();\nb();\n"},
      {"tabs", "if (a) {\n\tb();\n\t\t}\n", "if (a) {\n  b();\n    }\n", "if (a) {\n  b();\n    }\n"},
      {"astral and accents", "// \xF0\x9F\x98\x80 caf\xC3\xA9 \xF4\x8F\xBF\xBF\n",
       "// \xF0\x9F\x98\x80 caf\xC3\xA9 \xF4\x8F\xBF\xBF\n", "// \xF0\x9F\x98\x80 caf\xC3\xA9 \xF4\x8F\xBF\xBF\n"},
      {"signature kept", "\xEF\xBB\xBFx\n", "\xEF\xBB\xBFx\n", "\xEF\xBB\xBFx\n"},
      {"empty", "", "", ""},
  };
  for (const Case& test : cases) {
    const std::filesystem::path path = Write("in.js", test.bytes);
    const auto text = ReadScriptFile(path);
    ASSERT_TRUE(text) << test.name;
    CodeEditor editor;
    editor.SetText(*text);
    EXPECT_EQ(editor.GetText(), test.shown) << test.name;
    ASSERT_TRUE(WriteScriptFile(folder_ / "out.js", editor.GetText())) << test.name;
    EXPECT_EQ(ReadFileToString(folder_ / "out.js"), test.saved) << test.name;
  }
}

TEST_F(ScriptFiles, FilesThatAreNotUtf8OrTooLargeAreRefusedWithTheirReason) {
  // In UTF-8 the byte E9 opens a sequence of three, but a line feed follows where a continuation
  // byte is needed.
  const std::filesystem::path latin1 = Write("latin1.js", "caf\xE9\n");
  // These three bytes have the right shape but encode U+D800, a surrogate, which UTF-8 does not
  // allow.
  const std::filesystem::path lone_surrogate = Write("surrogate.js", "\xED\xA0\x80");
  const std::filesystem::path large = Write("large.js", "");
  // resize_file fills the file up with zero bytes, so nothing has to be built in memory. One byte
  // over the limit is refused, while the file of exactly the limit is accepted at the end of the
  // test.
  std::filesystem::resize_file(large, kLargestScriptBytes + 1);
  const std::filesystem::path exactly = Write("exactly.js", "");
  std::filesystem::resize_file(exactly, kLargestScriptBytes);
  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  // A missing file and a folder get the plain message without a reason. The message names just the
  // last part of the path.
  const Case cases[] = {
      {latin1, "Could not open latin1.js: it is not UTF-8 text."},
      {lone_surrogate, "Could not open surrogate.js: it is not UTF-8 text."},
      {large, "Could not open large.js: it is larger than 32 MB."},
      {folder_ / "missing.js", "Could not open missing.js."},
      {folder_, "Could not open " + folder_.filename().string() + "."},
  };
  for (const Case& test : cases) {
    const auto text = ReadScriptFile(test.path);
    ASSERT_FALSE(text) << test.path;
    EXPECT_EQ(DescribeScriptReadError(text.error(), test.path), test.message);
  }
  // 32 MB of zero bytes is UTF-8 text of the largest size taken.
  EXPECT_TRUE(ReadScriptFile(exactly));
}

TEST_F(ScriptFiles, AFailedSaveLeavesTheOldFile) {
  const std::filesystem::path path = Write("kept.js", "old();\n");
  // With read and search rights alone the folder can be looked into, but no file can be created or
  // renamed in it. TearDown gives the rights back.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The save runs in a child that obeys the folder's permissions also under root, and reports through its status.
  EXPECT_EXIT(
      {
        ::test::EnforceFilePermissions();
        ::_exit(WriteScriptFile(path, "new();") ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child exits with 0 when WriteScriptFile reports failure. The parent then checks that the
  // attempt has not cut short or changed the old bytes.
  EXPECT_EQ(ReadFileToString(path), "old();\n");
}

TEST(ScriptEditorMemory, ReadsOpenFileAndAtMostEightRecentScripts) {
  struct Case {
    const char* line;
    bool open;
  };
  for (const Case& test : {Case{"Open=1", true}, Case{"Open=yes", false}, Case{"Open=0", false}}) {
    // The memory starts with the opposite of the expected value, so a line that was ignored would
    // fail the check. "Open=yes" therefore shows that a value other than 1 really sets it to
    // false.
    ScriptEditorMemory memory{.open = !test.open};
    ReadScriptEditorLine(test.line, memory);
    EXPECT_EQ(memory.open, test.open) << test.line;
  }
  ScriptEditorMemory memory;
  // The empty "File=" comes after a real one and must not wipe it out. An empty "Recent=" adds no
  // entry, and lines with an unknown key or no equals sign are passed over.
  for (const char* line : {"File=/s/a.js", "File=", "Recent=", "Unknown=1", "no equals sign"}) {
    ReadScriptEditorLine(line, memory);
  }
  EXPECT_EQ(memory.file, std::filesystem::path("/s/a.js"));
  EXPECT_TRUE(memory.recent.empty());
  // Ten entries are offered and the first eight are kept in the order read, so the last one is
  // 7.js and the two after it are dropped.
  for (int n = 0; n < 10; ++n) ReadScriptEditorLine("Recent=/s/" + std::to_string(n) + ".js", memory);
  ASSERT_EQ(memory.recent.size(), 8u);
  EXPECT_EQ(memory.recent.back(), std::filesystem::path("/s/7.js"));
  // A path with a line feed in it is left out. Written as it is, its second half would stand on a
  // line of its own and be read back as another recent script.
  EXPECT_EQ(WriteScriptEditorMemory({.open = true, .file = "/s/a.js", .recent = {"/s/b.js", "/bad\nRecent=/x"}}),
            "[QuarvelScriptEditor][State]\nOpen=1\nFile=/s/a.js\nRecent=/s/b.js\n\n");
}

TEST_F(ScriptFiles, RecentScriptsKeepOneEntryPerFileNewestFirst) {
  std::vector<std::filesystem::path> recent;
  const std::filesystem::path a = Write("a.js", "");
  AddRecentScript(recent, a);
  // Both spellings lead to the same file, so the entry is replaced and not doubled, and the newer
  // spelling stays. Comparing the paths alone would not show this, as the "." makes them unequal.
  AddRecentScript(recent, folder_ / "." / "a.js");
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent.front(), folder_ / "." / "a.js");
  // Eight more files fill the list, which pushes a.js out at the end and leaves 7.js, the newest,
  // in front.
  for (int n = 0; n < 8; ++n) AddRecentScript(recent, Write(std::to_string(n) + ".js", ""));
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent.front(), folder_ / "7.js");
  EXPECT_EQ(recent.back(), folder_ / "0.js");
  // A file that no longer exists counts once by its path.
  AddRecentScript(recent, folder_ / "gone.js");
  AddRecentScript(recent, folder_ / "gone.js");
  EXPECT_EQ(std::ranges::count(recent, folder_ / "gone.js"), 1);
}

}  // namespace
}  // namespace gui::detail
