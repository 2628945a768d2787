// The import worker: a file or fault that crashes, hangs or exhausts the importer ends in a refusal that names the
// file, within the limits, and the program goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "TemporaryFolder.h"
#include "TestScene.h"
#include "detail/ImportWorkerProcess.h"
#include "interchange/MeshImport.h"

namespace interchange {
namespace {

using namespace std::chrono_literals;

using materialfile::test::Bytes;

const char* const kPlyHeader =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n";

TEST(MeshImportWorker, AFaceNamingAMissingVertexIsRefusedOrImported) {
  const materialfile::test::TemporaryFolder folder;
  const auto path = folder.Write("x.ply", Bytes(std::string(kPlyHeader) + "3 0 1 7777777\n"));
  auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x");
  // The library's post-processing would read past its vertices here; the worker refuses the file before it.
  ASSERT_FALSE(imported);
  EXPECT_TRUE(imported.error().message.starts_with("failed to read 'x.ply': ")) << imported.error().message;
}

TEST(MeshImportWorker, EachFaultEndsInARefusalWithinTheLimits) {
  const materialfile::test::TemporaryFolder folder;
  const auto path = folder.Write("x.ply", Bytes(std::string(kPlyHeader) + "3 0 1 2\n"));
  struct Case {
    std::string fault;
    std::chrono::seconds time_limit;
    std::string message;
  };
  // The crash and the allocation end the worker long before their time limit (the message tells which limit ended
  // it). A busy worker is ended at its two seconds of processor time by its own limit, an idle one by the clock.
  const std::vector<Case> cases = {
      {"crash", 120s, "failed to read 'x.ply': the importer stopped unexpectedly"},
      {"allocate", 120s, "failed to read 'x.ply': the importer stopped unexpectedly"},
      {"out of memory", 120s, "failed to read 'x.ply': it needs more memory than an import may use (256 MiB)"},
      {"loop", 2s, "failed to read 'x.ply': the importer took longer than 2 s and was stopped"},
      {"hang", 2s, "failed to read 'x.ply': the importer took longer than 2 s and was stopped"},
      // A whole reply counts only once the worker ended well, however early it was read.
      {"crash after reply", 120s, "failed to read 'x.ply': the importer stopped unexpectedly"},
      {"hang after reply", 2s, "failed to read 'x.ply': the importer took longer than 2 s and was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const MeshImportControl control{
        .time_limit = c.time_limit, .memory_limit = uint64_t{256} << 20, .fault_for_tests = c.fault};
    const auto start = std::chrono::steady_clock::now();
    auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x", control);
    // A generous ceiling over the limit: the worker is ended, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, c.time_limit + 30s);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().kind, 1);
    EXPECT_EQ(imported.error().message, c.message);
  }
  // The same file imports once the worker behaves.
  EXPECT_TRUE(ImportWithAssimp(path, MeshImportOptions{}, "x"));
}

TEST(MeshImportWorker, AReplyReadWhileItsWorkerRunsIsSealedAgainstChanges) {
  const materialfile::test::TemporaryFolder folder;
  const auto path = folder.Write("x.ply", Bytes(std::string(kPlyHeader) + "3 0 1 2\n"));
  // The worker ends well only once its reply is sealed, and the import takes its reply only then.
  auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x", {.fault_for_tests = "await seal after reply"});
  ASSERT_TRUE(imported) << imported.error().message;
}

// What another holder of an unsealed reply may do while it is read: shrink it, to nothing or partway, and write
// it back whole or with its middle spoiled.
TEST(MeshImportWorker, AnUnsealedReplyChangingDuringItsReadIsRefusedAsDamagedOrReadWhole) {
  test::TestScene scene;
  scene.AddMaterial("m");
  test::TestMesh strip{"strip", {}, {}, {}, 0};
  for (unsigned i = 0; i < 100000; ++i) {
    strip.positions.emplace_back(static_cast<float>(i), static_cast<float>(i % 2), 0.0f);
    if (i >= 2) strip.faces.push_back({i - 2, i - 1, i});
  }
  test::TestScene::GiveMeshes(scene.Root(), {scene.AddMesh(strip)});
  std::vector<uint8_t> whole;
  detail::WriteSceneReply(scene.Get(), {}, [&whole](std::span<const uint8_t> piece) {
    whole.insert(whole.end(), piece.begin(), piece.end());
  });
  std::vector<uint8_t> spoiled = whole;
  std::fill(spoiled.begin() + static_cast<std::ptrdiff_t>(spoiled.size() / 2), spoiled.end(), uint8_t{0xFF});
  const int reply = memfd_create("reply", MFD_CLOEXEC);
  ASSERT_GE(reply, 0);
  ASSERT_EQ(pwrite(reply, whole.data(), whole.size(), 0), static_cast<ssize_t>(whole.size()));
  std::atomic<bool> done = false;
  std::jthread rewriter([&] {
    for (size_t round = 0; !done; ++round) {
      ASSERT_EQ(ftruncate(reply, static_cast<off_t>(whole.size() * (round % 4) / 4)), 0);
      const std::vector<uint8_t>& bytes = round % 2 == 0 ? whole : spoiled;
      ASSERT_EQ(pwrite(reply, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
  });
  int damaged = 0;
  for (int read = 0; read < 200; ++read) {
    auto taken = detail::TakeImportReply(reply, false);
    if (!taken) {
      EXPECT_EQ(taken.error().stop, detail::WorkerStop::kDamaged) << taken.error().detail;
      ++damaged;
    } else {
      ASSERT_EQ(taken->scene->Get().mNumMeshes, 1u);
      EXPECT_EQ(taken->scene->Get().mMeshes[0]->mNumFaces, 99998u);
    }
  }
  done = true;
  rewriter.join();
  close(reply);
  EXPECT_GT(damaged, 0);
}

TEST(MeshImportWorker, AReplyAProcessLeftBehindRewritesIsRefusedAsDamagedOrImported) {
  const materialfile::test::TemporaryFolder folder;
  const auto path = folder.Write("x.ply", Bytes(std::string(kPlyHeader) + "3 0 1 2\n"));
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x", {.fault_for_tests = "reply rewriter left behind"});
    if (!imported) {
      EXPECT_TRUE(imported.error().message.starts_with("failed to read 'x.ply': ")) << imported.error().message;
      EXPECT_NE(imported.error().message.find("damaged"), std::string::npos) << imported.error().message;
    }
  }
}

TEST(MeshImportWorker, AWorkerThatEndedBadlyAfterItsReplyIsJudgedSoEachTimeItIsWaitedFor) {
  const materialfile::test::TemporaryFolder folder;
  const auto path = folder.Write("x.ply", Bytes(std::string(kPlyHeader) + "3 0 1 2\n"));
  auto received = detail::ReceiveImportReply(path, "ply", {.fault_for_tests = "crash after reply"});
  ASSERT_TRUE(received);
  for (int wait = 0; wait < 2; ++wait) {
    SCOPED_TRACE(wait);
    const auto ended = received->worker.Wait();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().stop, detail::WorkerStop::kCrashed);
  }
}

TEST(MeshImportWorker, AStopRequestEndsTheWorker) {
  const materialfile::test::TemporaryFolder folder;
  const auto path = folder.Write("x.ply", Bytes(std::string(kPlyHeader) + "3 0 1 2\n"));
  // Reading, or ending after its whole reply was converted.
  for (const std::string fault : {"loop", "hang after reply"}) {
    SCOPED_TRACE(fault);
    std::stop_source stop;
    std::jthread escape([&stop] {
      std::this_thread::sleep_for(200ms);
      stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x",
                                     MeshImportControl{.stop = stop.get_token(), .fault_for_tests = fault});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, "failed to read 'x.ply': the import was cancelled");
  }
}

}  // namespace
}  // namespace interchange
