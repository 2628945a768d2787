// Project paths, reading whole files and replacing them so that a failed save keeps the old file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../../foundation/support/EnforceFilePermissions.h"
#include "../../foundation/support/InjectedFileFailures.h"
#include "../BuilderShapes.h"
#include "../TestModel.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"

namespace model::test {
namespace {

namespace fs = std::filesystem;

// Checks how project paths are recognised and completed, then saves and reads real files in a
// folder of the test's own. A typical save test puts "old" at the target, provokes a failure and
// compares three things: the message, the target's content and the folder's listing, which would
// show a temporary file left behind. Failures come from real limits and permissions or from
// injected FileCalls. The byte-level tests pass finished bytes to WriteProjectFile, while
// SaveProjectFile takes the model and encodes it itself.
TEST(ProjectPathTest, ExtensionIsTheLastComponentsLastDotInAnyCase) {
  struct Case {
    const char* path;
    bool project;
  };
  // The edge cases follow std::filesystem's idea of an extension. ".qrvl" is a name that starts
  // with a dot and has no extension, whereas "..qrvl" has the stem "." and does have one.
  // "dir.qrvl/" ends in an empty file name, and "a.qrvl." has the extension ".".
  const Case cases[] = {
      {"a.qrvl", true},   {"a.QRVL", true}, {"dir.old/a.Qrvl", true}, {"..qrvl", true},     {"a.qrvl.bak", false},
      {"a.qrv", false},   {"a", false},     {".qrvl", false},         {"dir.qrvl/", false}, {"..", false},
      {"a.qrvl.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(project::HasProjectExtension(c.path), c.project) << c.path;
}

TEST(ProjectPathTest, SavePathGetsTheExtensionOrIsRefused) {
  struct Case {
    const char* path;
    const char* result;  // the path, or the message
    bool accepted;
  };
  // The extension is added only where there is none, which is why ".qrvl" becomes ".qrvl.qrvl".
  // "plan." already has the extension ".", so it is refused like "plan.skp" and not completed.
  const Case cases[] = {
      {"plan", "plan.qrvl", true},
      {"dir/plan", "dir/plan.qrvl", true},
      {".qrvl", ".qrvl.qrvl", true},
      {"Plan.QRVL", "Plan.QRVL", true},
      {"", "A project filename is required", false},
      {"dir/", "A project filename is required", false},
      {"plan.skp", "Project output must use the .qrvl extension", false},
      {"plan.", "Project output must use the .qrvl extension", false},
  };
  for (const Case& c : cases) {
    const auto normalized = project::NormalizeProjectPath(c.path);
    // Stops on a mismatch, because the next line compares either the path or the message with the
    // same column.
    ASSERT_EQ(normalized.has_value(), c.accepted) << c.path;
    EXPECT_EQ(normalized ? normalized->string() : normalized.error(), c.result) << c.path;
  }
}

// Gives each test a fresh folder, so that its listing holds nothing but what the test and the code
// under test put there.
class ProjectFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's folders.
    folder_ = fs::temp_directory_path() / ("quarvel-project-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that was cut short may have left a folder of this name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives back rights a test may have taken from the target. The error_code form is needed
    // because many tests leave no such file, and the other form would throw.
    fs::permissions(folder_ / "plan.qrvl", fs::perms::owner_all, ignored);
    fs::remove_all(folder_);
  }

  // The smallest project with something in it: one face and no camera, which is what reading it
  // back has to give.
  static std::vector<uint8_t> EncodedSquare() {
    ModelBuilder builder;
    AddPolygonFace(builder, builder.RootEntities(), {Square(0, 0, 1)});
    auto model = builder.Build();
    EXPECT_TRUE(model.has_value());
    auto bytes = project::EncodeProject(*model, std::nullopt);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
    return bytes ? *bytes : std::vector<uint8_t>();
  }

  // Replaces whatever the file held, as opening an ofstream this way truncates it.
  void Put(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened reads as an empty string, so a missing file has to be told from
  // an empty one by Listing.
  static std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder, so that a test sees temporary files left behind.
  std::vector<std::string> Listing() const {
    // Directory order is unspecified, so comparing the result with a fixed list works for at most
    // one name.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder_)) names.push_back(item.path().filename().string());
    return names;
  }

  fs::path folder_;
};

TEST_F(ProjectFilesTest, SavedProjectReadsBackUnderTheNormalizedName) {
  const std::vector<uint8_t> bytes = EncodedSquare();
  ASSERT_TRUE(project::WriteProjectFile(folder_ / "plan", bytes));
  // The exact listing shows both that the extension was added and that neither a bare "plan" nor a
  // temporary file remains.
  EXPECT_EQ(Listing(), std::vector<std::string>{"plan.qrvl"});

  const auto read = project::ReadProjectFile(folder_ / "plan.qrvl");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->model.GetRootEntities().GetFaces().size(), 1u);
  EXPECT_FALSE(read->camera.has_value());
}

TEST_F(ProjectFilesTest, SaveIntoAMissingFolderCreatesNothing) {
  const auto written = project::WriteProjectFile(folder_ / "missing" / "plan.qrvl", EncodedSquare());
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "Could not create a temporary file beside the project (No such file or directory)");
  // The missing parent is not created on the way, so a mistyped folder gives an error and not a
  // new directory.
  EXPECT_TRUE(Listing().empty());
}

TEST_F(ProjectFilesTest, ReadOnlyTargetIsLeftAlone) {
  const fs::path target = folder_ / "plan.qrvl";
  Put(target, "old");
  // Renaming over a file needs write permission on the folder, not on the file, so a replacement
  // by rename would go through. The refusal has to come from looking at the target itself.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  const auto written = project::WriteProjectFile(target, EncodedSquare());
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(),
            "Could not write or replace project: the file is read-only; the existing file was preserved");
  EXPECT_EQ(Content(target), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"plan.qrvl"});
}

TEST_F(ProjectFilesTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const fs::path target = folder_ / "plan.qrvl";
  Put(target, "old");
  const std::vector<uint8_t> bytes = EncodedSquare();
  // The limit below can only stop the write if the file is larger than 64 bytes.
  ASSERT_GT(bytes.size(), 64u);
  // Declared outside the block so that the result outlives the limit, which should cover the save
  // and nothing after it.
  std::expected<void, std::string> written;
  {
    const ::test::FileSizeLimit limit(64);
    written = project::WriteProjectFile(target, bytes);
  }
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(),
            "Could not write or replace project: writing failed (File too large); the existing file was preserved");
  EXPECT_EQ(Content(target), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"plan.qrvl"});
}

// The write, the flush of the file and the flush of its folder, each made to fail: the message gives the reason and
// says "preserved" only of a file that was there and kept, and after a failed folder flush that the new file is in
// place but may not survive a crash.
TEST_F(ProjectFilesTest, FailedSaveSaysWhyAndWhatIsOnDisk) {
  // Three sets of file calls, each made to fail at one step of the save.
  const auto [full_disk, failing_flush, failing_folder_flush] = ::test::MakeInjectedFileFailures();
  // What must be at the target after the failed save. kNewFile exists because a failed folder
  // flush comes after the replacement.
  enum class After { kNoFile, kOldFile, kNewFile };
  struct Case {
    const char* name;
    files::FileCalls calls;
    bool existed;
    const char* message;
    After after;
  };
  const Case cases[] = {
      {"disk full", full_disk, true,
       "Could not write or replace project: writing failed (No space left on device); the existing file was "
       "preserved",
       After::kOldFile},
      {"disk full, no file before", full_disk, false,
       "Could not write project: writing failed (No space left on device)", After::kNoFile},
      {"flush", failing_flush, true,
       "Could not write or replace project: flushing to disk failed (Input/output error); the existing file was "
       "preserved",
       After::kOldFile},
      {"folder flush", failing_folder_flush, true,
       "The new project file is in place, but flushing its folder to disk failed (Input/output error), so it may "
       "not survive a crash",
       After::kNewFile},
  };
  const fs::path target = folder_ / "plan.qrvl";
  const std::vector<uint8_t> bytes = EncodedSquare();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without a file, whatever the one before left; removing a missing file is no
    // error.
    fs::remove(target);
    if (c.existed) Put(target, "old");
    const auto written = project::WriteProjectFile(target, bytes, c.calls);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), c.message);
    if (c.after == After::kNoFile) {
      EXPECT_TRUE(Listing().empty());
      // With no file there is no content to compare.
      continue;
    }
    // In the folder flush case the call reports an error although the target already holds the
    // complete new bytes. A caller must not take an error to mean that the old file is still
    // there.
    EXPECT_EQ(Content(target), c.after == After::kOldFile ? "old" : std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Listing(), std::vector<std::string>{"plan.qrvl"});
  }
}

// The save's one call writes the bytes encoding gives, also into memory that held other bytes before.
TEST_F(ProjectFilesTest, SaveWritesTheBytesEncodingGives) {
  const fs::path target = folder_ / "plan.qrvl";
  // Grows the file from one face to 2000, so that the comparison does not rest on a single small
  // buffer.
  for (const int squares : {1, 40, 2000}) {
    SCOPED_TRACE(squares);
    ModelBuilder builder;
    for (int i = 0; i < squares; ++i) AddPolygonFace(builder, builder.RootEntities(), {Square(2.0 * i, 0, 1)});
    const auto model = builder.Build();
    ASSERT_TRUE(model.has_value());
    // Encoded separately as the reference that the saved file has to match byte for byte.
    const auto bytes = project::EncodeProject(*model, std::nullopt);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    { const std::vector<uint8_t> dirty(2 * bytes->size(), 0xA5); }
    // The block above fills twice the file's size with 0xA5 and frees it. The allocator may hand
    // that memory to the save, where bytes the encoder left unset would then differ from the
    // reference.
    ASSERT_TRUE(project::SaveProjectFile(target, *model, std::nullopt).has_value());
    EXPECT_EQ(Content(target), std::string(bytes->begin(), bytes->end()));
    EXPECT_EQ(Listing(), std::vector<std::string>{"plan.qrvl"});
  }
}

// A model the encoder refuses, in the encoding or in the check of the finished file that runs beside the write,
// and a write that fails: the earlier file stays whole, or none appears, and no temporary file is left.
TEST_F(ProjectFilesTest, RefusedSaveLeavesTheEarlierFileAndNoTemporary) {
  // A chain of 257 nested groups, one more than the deepest accepted. Each pass places a new
  // definition in the current context and then moves into the newest one.
  const auto too_deep = [] {
    TestModel test;
    uint64_t context = 0;
    for (int level = 0; level < 257; ++level) {
      detail::ContainerRecord group;
      group.definition = test.AddDefinition();
      test.Add(EntityType::kGroup, std::move(group), context);
      context = test->contexts.size() - 1;
    }
    return Model::Adopt(test.state);
  };
  const auto edge_across_contexts = [] {
    TestModel test;
    test.AddDefinition();
    // The edge lies in context 0 but starts at a vertex of context 1. C++ does not fix which of
    // the two vertices is added first, so their ids may swap; that does no harm, as only the start
    // of the message is compared.
    test.AddEdge(test.AddVertex({0, 0, 0}, 1), test.AddVertex({1, 0, 0}, 0), 0);
    return Model::Adopt(test.state);
  };
  const auto square = [] {
    ModelBuilder builder;
    AddPolygonFace(builder, builder.RootEntities(), {Square(0, 0, 1)});
    auto model = builder.Build();
    EXPECT_TRUE(model.has_value());
    return model ? std::move(*model) : Model();
  };
  const files::FileCalls full_disk = ::test::MakeInjectedFileFailures().full_disk;
  struct Case {
    const char* name;
    Model model;
    files::FileCalls calls;
    const char* message;  // its start
  };
  // One case for each stage that can stop a save. The nesting message lacks the "Could not encode
  // project: " prefix that the encoding's own refusal has.
  const Case cases[] = {
      {"refused by the check", too_deep(), files::SystemFileCalls(),
       "Project component nesting exceeds the supported depth of 256"},
      {"refused by the encoding", edge_across_contexts(), files::SystemFileCalls(), "Could not encode project: "},
      {"disk full", square(), full_disk, "Could not write"},
  };
  const fs::path target = folder_ / "plan.qrvl";
  for (const Case& c : cases) {
    // Both starting points matter: a failed save must neither damage an earlier file nor leave one
    // where there was none.
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (existed ? ", over a file" : ", no file before"));
      fs::remove(target);
      if (existed) Put(target, "old");
      const auto saved = project::SaveProjectFile(target, c.model, std::nullopt, c.calls);
      ASSERT_FALSE(saved.has_value());
      // The rest of the message varies, for instance between "write project" and "write or replace
      // project", depending on whether a file existed.
      EXPECT_TRUE(saved.error().starts_with(c.message)) << saved.error();
      EXPECT_EQ(Listing(), existed ? std::vector<std::string>{"plan.qrvl"} : std::vector<std::string>{});
      if (existed) {
        EXPECT_EQ(Content(target), "old");
      }
    }
  }
}

// The same cause in a folder the user may not write to.
TEST_F(ProjectFilesTest, SaveIntoAReadOnlyFolderSaysSo) {
  Put(folder_ / "plan.qrvl", "old");
  // Without the write permission the folder can still be listed and entered, but no file can be
  // created in it.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<uint8_t> bytes = EncodedSquare();
  // The statement runs in a child process, so whatever EnforceFilePermissions changes there does
  // not reach the other tests. The child exits with 0 when the save is refused and 1 when it
  // succeeds, and its message is matched from stderr as a regular expression, hence the escaped
  // parentheses.
  EXPECT_EXIT(
      {
        ::test::EnforceFilePermissions();
        const auto written = project::WriteProjectFile(folder_ / "plan.qrvl", bytes);
        std::fputs(written ? "saved" : written.error().c_str(), stderr);
        ::_exit(written ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "Could not create a temporary file beside the project \\(Permission denied\\)");
  // Restored before the test ends, since TearDown has to delete the folder's contents.
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(Content(folder_ / "plan.qrvl"), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"plan.qrvl"});
}

// A project opened through a symbolic link is saved into the file the link names, which the next open reads.
TEST_F(ProjectFilesTest, SaveThroughALinkUpdatesTheProjectItNames) {
  fs::create_directories(folder_ / "real");
  Put(folder_ / "real" / "plan.qrvl", "old");
  // The link's relative target is resolved from the folder that holds the link, not from the
  // working directory.
  fs::create_symlink("real/plan.qrvl", folder_ / "plan.qrvl");
  ASSERT_TRUE(project::WriteProjectFile(folder_ / "plan.qrvl", EncodedSquare()));
  // symlink_status looks at the link itself, where status would follow it. Renaming a new file
  // onto the link's own path would have turned it into a regular file and left "old" in the real
  // one.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ / "plan.qrvl")));
  // Reads by the real path, so the result cannot come from a file that took the link's place.
  const auto read = project::ReadProjectFile(folder_ / "real" / "plan.qrvl");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->model.GetRootEntities().GetFaces().size(), 1u);
}

TEST_F(ProjectFilesTest, ReadingRefusesWhatCannotBeAProject) {
  struct Case {
    const char* name;
    uint64_t size;  // of a file of zero bytes made sparse; none made when the name is a folder or missing
    const char* message;
  };
  fs::create_directories(folder_ / "folder.qrvl");
  // A null message marks the cases whose text contains the path and is put together in the loop. A
  // folder gives the same message as a missing file.
  const Case cases[] = {
      {"missing.qrvl", 0, nullptr},
      {"folder.qrvl", 0, nullptr},
      {"empty.qrvl", 0, "Invalid project size; the file may be truncated"},
      {"huge.qrvl", 2'147'483'647, "Project exceeds the supported file size"},
  };
  for (const Case& c : cases) {
    const fs::path path = folder_ / c.name;
    std::string expected = c.message != nullptr ? c.message : "Could not open project '" + path.string() + "'";
    if (c.message != nullptr) {
      Put(path, "");
      // Stretches the empty file without writing data, so 2147483647 bytes take up hardly any disk
      // where sparse files are supported. The file has to exist first, which is why Put comes
      // before.
      fs::resize_file(path, c.size);
    }
    const auto read = project::ReadProjectFile(path);
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error(), expected) << c.name;
  }
}

}  // namespace
}  // namespace model::test
