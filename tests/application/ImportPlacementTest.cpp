#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "application/imports/ImportPlacement.h"
#include "model/Model.h"

namespace application {
namespace {

// A reader that finishes when the test lets it, with a failure text naming what it was given.
class GatedReader {
 public:
  // The lambda owns a copy of the shared future, so it does not refer back to this object. For
  // "a.obj" and an empty list it returns the error "a.obj with 0 names".
  ImportPlacement::Reader Reader() {
    return [gate = gate_](const std::filesystem::path& path, std::vector<std::string> names, const ImportOptions&,
                          std::stop_token) -> ImportResult {
      gate.wait();
      if (path == "throws.obj") throw std::runtime_error("reader broke");
      return std::unexpected(path.string() + " with " + std::to_string(names.size()) + " names");
    };
  }
  // A promise takes one value, and a second call would throw, so each job that must be held back
  // gets its own GatedReader.
  void Open() { opener_.set_value(); }

 private:
  std::promise<void> opener_;
  // Must stay below opener_: members initialise in declaration order, and this initialiser calls
  // get_future on it.
  std::shared_future<void> gate_ = opener_.get_future().share();
};

// Polls for at least five seconds before giving up with nullopt. It relies on IsRunning staying
// true until TakeResult has collected the finished job; if it turned false earlier, the loop would
// leave with the result unread.
std::optional<ImportResult> WaitForResult(ImportPlacement& placement, const model::Model* model,
                                          const model::InstancePath* path) {
  for (int tries = 0; tries < 5000 && placement.IsRunning(); ++tries) {
    if (auto result = placement.TakeResult(model, path)) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

class ImportPlacementTest : public ::testing::Test {
 protected:
  // The root is made here and not in a constructor because ASSERT needs a function returning void;
  // a failure here also keeps the test body from running with an empty root_.
  void SetUp() override {
    auto root = model::InstancePath::Root(model);
    ASSERT_TRUE(root.has_value());
    root_.emplace(std::move(*root));
  }
  model::Model model;
  std::optional<model::InstancePath> root_;
};

TEST_F(ImportPlacementTest, OneJobAtATimeAndNothingBeforeItEnds) {
  GatedReader reader;
  ImportPlacement placement(reader.Reader());
  ASSERT_TRUE(placement.Begin("a.obj", {}, model, *root_).has_value());
  EXPECT_EQ(placement.GetPath(), "a.obj");
  // The first reader is still held at the gate, so this refusal does not depend on timing.
  const auto second = placement.Begin("b.obj", {}, model, *root_);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().code, document::DocumentError::kFailed);
  EXPECT_EQ(second.error().message, "A load is already in progress");
  EXPECT_FALSE(placement.TakeResult(&model, &*root_).has_value());
  reader.Open();
  const auto result = WaitForResult(placement, &model, &*root_);
  ASSERT_TRUE(result.has_value());
  // The text names a.obj, which shows that the refused second Begin did not replace the running
  // job.
  EXPECT_EQ(result->error(), "a.obj with 0 names");
  EXPECT_FALSE(placement.IsRunning());
  EXPECT_TRUE(placement.GetPath().empty());
}

// A finished result reaches the session only where the import began; otherwise it vanishes.
TEST_F(ImportPlacementTest, AResultIsDeliveredOnlyToTheSameModelAndContextUncancelled) {
  model::Model other;
  auto other_root = model::InstancePath::Root(other);
  ASSERT_TRUE(other_root.has_value());
  struct Case {
    const char* what;
    const model::Model* model;
    const model::InstancePath* path;
    bool cancel;
    bool delivered;
  };
  // Each row changes what is handed to TakeResult or cancels the job, while Begin always gets
  // model and root_. The last row keeps the right model and passes a foreign path, so a check of
  // the model alone would fail it.
  for (const Case& c :
       {Case{"same place", &model, &*root_, false, true}, Case{"cancelled", &model, &*root_, true, false},
        Case{"no document", nullptr, nullptr, false, false}, Case{"another model", &other, &*other_root, false, false},
        Case{"another context", &model, &*other_root, false, false}}) {
    GatedReader reader;
    ImportPlacement placement(reader.Reader());
    ASSERT_TRUE(placement.Begin("a.obj", {}, model, *root_).has_value());
    // Cancelling before the gate opens guarantees that the reader has not finished yet.
    if (c.cancel) placement.Cancel();
    reader.Open();
    // An empty result is ambiguous while the job runs, so only the pass on which TakeResult ends
    // the run is judged. This needs IsRunning to change inside TakeResult; otherwise the loop
    // could end without checking anything.
    while (placement.IsRunning()) {
      const auto result = placement.TakeResult(c.model, c.path);
      if (placement.IsRunning()) continue;
      EXPECT_EQ(result.has_value(), c.delivered) << c.what;
    }
  }
}

TEST_F(ImportPlacementTest, AThrowingReaderGivesItsTextAndResetWaitsForTheJob) {
  GatedReader reader;
  ImportPlacement placement(reader.Reader());
  ASSERT_TRUE(placement.Begin("throws.obj", {}, model, *root_).has_value());
  reader.Open();
  const auto result = WaitForResult(placement, &model, &*root_);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->error(), "reader broke");

  GatedReader slow;
  ImportPlacement waiting(slow.Reader());
  ASSERT_TRUE(waiting.Begin("throws.obj", {}, model, *root_).has_value());
  // Reset blocks this thread until the reader ends, so the gate has to be opened from another one.
  // The delay makes it likely that Reset is already waiting by then.
  std::thread opener([&slow] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    slow.Open();
  });
  waiting.Reset();
  EXPECT_FALSE(waiting.IsRunning());
  // Joined before the scope ends, because the thread uses slow by reference and destroying a
  // joinable thread terminates the program.
  opener.join();
}

// A resting window sleeps until the notice: once it came, the result must be there at the first look, for a result
// and for a throw alike.
TEST_F(ImportPlacementTest, TheFinishedNoticeComesOnceTheResultCanBeTaken) {
  for (const char* file : {"a.obj", "throws.obj"}) {
    SCOPED_TRACE(file);
    GatedReader reader;
    ImportPlacement placement(reader.Reader());
    std::promise<void> noticed;
    std::atomic<int> notices = 0;
    // Set before Begin so that no finish can be missed. The counter lets a surplus notice show up
    // in the final count, where a second set_value would throw.
    placement.SetFinishedNotice([&] {
      if (notices.fetch_add(1) == 0) noticed.set_value();
    });
    ASSERT_TRUE(placement.Begin(file, {}, model, *root_).has_value());
    EXPECT_FALSE(placement.TakeResult(&model, &*root_).has_value());
    reader.Open();
    noticed.get_future().wait();
    // Taken once without a retry: a notice sent before the result was stored would fail here.
    const auto result = placement.TakeResult(&model, &*root_);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_FALSE(placement.IsRunning());
    EXPECT_EQ(notices.load(), 1);
  }
}

TEST_F(ImportPlacementTest, CancelAsksTheReaderToStop) {
  // This reader watches its stop token instead of a gate. Its own limit of 10000 waits lets it end
  // even when no stop arrives, but is twice the polling limit below, so a Cancel that fails to
  // reach it shows up as a job still running.
  ImportPlacement placement([](const std::filesystem::path&, std::vector<std::string>, const ImportOptions&,
                               std::stop_token stop) -> ImportResult {
    for (int waited = 0; waited < 10000 && !stop.stop_requested(); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::unexpected(stop.stop_requested() ? "stopped" : "never asked");
  });
  ASSERT_TRUE(placement.Begin("a.obj", {}, model, *root_).has_value());
  placement.Cancel();
  for (int tries = 0; tries < 5000 && placement.IsRunning(); ++tries) {
    // A cancelled job's result is dropped; it still ends, because the reader was asked to stop.
    if (placement.TakeResult(&model, &*root_)) FAIL() << "a cancelled import delivered its result";
    if (!placement.IsRunning()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(placement.IsRunning());
}

}  // namespace
}  // namespace application
