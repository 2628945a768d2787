// The feedback sender: one report at a time, the answer turned into success or a message, and only safe addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/feedback/FeedbackSender.h"
#include "loopback/LoopbackHttpServer.h"

namespace feedback {
namespace {

using namespace std::chrono_literals;

// Keeps what was sent; the test says when the post has finished.
class HeldTransport final : public http::Transport {
 public:
  // The vector belongs to the test and must outlive the transport. It stays readable after the
  // transport has been handed to a sender.
  explicit HeldTransport(std::vector<http::Request>& sent) : sent_(sent) {}
  void Send(http::Request request) override { sent_.push_back(std::move(request)); }
  // The exchange hands a result over once and leaves nullopt behind, so later polls report nothing
  // until the test sets another.
  std::optional<http::PostResult> Poll() override { return std::exchange(result, std::nullopt); }

  std::optional<http::PostResult> result;

 private:
  std::vector<http::Request>& sent_;
};

// The rows at 299 and 300 pin the upper end of the success range. 429 and 0 have messages of their
// own, and -1 falls through to the general one.
TEST(FeedbackSender, StatusesBecomeSuccessOrAMessage) {
  const struct {
    int32_t status;
    const char* message;  // nullptr: success
  } rows[] = {
      {200, nullptr},
      {204, nullptr},
      {299, nullptr},
      {300, "the feedback service answered 300"},
      {404, "the feedback service answered 404"},
      {500, "the feedback service answered 500"},
      {429, "too many reports were sent recently"},
      {0, "the feedback service could not be reached"},
      {-1, "the feedback service answered -1"},
  };
  for (const auto& row : rows) {
    const FeedbackOutcome outcome = DescribeFeedbackStatus(row.status);
    if (row.message == nullptr) {
      EXPECT_TRUE(outcome.has_value()) << row.status;
    } else {
      // This must stop the test, because calling error() on an outcome that holds a value is
      // undefined.
      ASSERT_FALSE(outcome.has_value()) << row.status;
      EXPECT_EQ(outcome.error(), row.message);
    }
  }
}

TEST(FeedbackSender, OneReportAtATimeEachWithAFreshIdAndOneOutcome) {
  std::vector<http::Request> sent;
  auto owned = std::make_unique<HeldTransport>(sent);
  // Taken before the move below, which passes on ownership but leaves the object where it is, so
  // the reference stays valid while the sender keeps the transport.
  HeldTransport& transport = *owned;
  FeedbackSender sender(std::move(owned), "https://feedback.example/api/feedback");
  EXPECT_FALSE(sender.Poll().has_value()) << "idle";

  const FeedbackReport report{.message = "the roof is gone", .platform = "linux"};
  sender.Send(report);
  // This send is lost, not queued: the count is still 1 here and reaches only 2 after the later
  // send.
  sender.Send(report);
  ASSERT_EQ(sent.size(), 1u) << "a second report while one is on its way is dropped";
  EXPECT_TRUE(sender.IsBusy());
  EXPECT_EQ(sent[0].url, "https://feedback.example/api/feedback");
  EXPECT_FALSE(sender.Poll().has_value()) << "still posting";

  // The outcome has two layers: the optional says whether the post has finished, and the expected
  // inside it says whether it succeeded.
  transport.result = 201;
  const std::optional<FeedbackOutcome> outcome = sender.Poll();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->has_value());
  EXPECT_FALSE(sender.IsBusy());
  // A result waiting in the transport must not surface while the sender is idle. The assignment
  // after the next send overwrites it.
  transport.result = 500;
  EXPECT_FALSE(sender.Poll().has_value()) << "nothing more until the next send";

  sender.Send(report);
  ASSERT_EQ(sent.size(), 2u);
  transport.result = std::unexpected(std::string("the connection was refused"));
  const std::optional<FeedbackOutcome> failed = sender.Poll();
  ASSERT_TRUE(failed.has_value());
  ASSERT_FALSE(failed->has_value());
  EXPECT_EQ(failed->error(), "the connection was refused") << "the transport's own words";

  // The id is the multipart boundary: "quarvel-" and 32 lower-case hexadecimal digits, new for every report.
  std::vector<std::string> ids;
  for (const http::Request& request : sent) {
    const std::string::size_type at = request.contentType.find("boundary=");
    ASSERT_NE(at, std::string::npos) << request.contentType;
    // Skips the 9 characters of "boundary=" and takes the rest of the header, so the boundary must
    // be its last parameter.
    ids.push_back(request.contentType.substr(at + 9));
  }
  for (const std::string& id : ids) {
    ASSERT_EQ(id.size(), 40u) << id;
    EXPECT_TRUE(id.starts_with("quarvel-"));
    // The search starts at 8, past the prefix, whose letters are not all hexadecimal digits; 8 and
    // 32 make the 40 checked above.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 8), std::string::npos) << id;
  }
  // Both posts carried the same report, so the difference cannot come from its content.
  EXPECT_NE(ids[0], ids[1]);
}

TEST(FeedbackSender, ReportsGoOnlyOverHttpsOrToThisMachine) {
  const struct {
    const char* url;
    bool accepted;
  } rows[] = {
      {"https://quarvel.app/api/feedback", true},
      {"HTTPS://quarvel.app/api/feedback", true},
      {"http://127.0.0.1:8080/api/feedback", true},
      {"http://localhost/api/feedback", true},
      {"http://quarvel.app/api/feedback", false},
      {"http://127.0.0.1.example/api/feedback", false},
      {"http://localhost.example/api/feedback", false},
      {"http://10.0.0.1/api/feedback", false},
      {"ftp://127.0.0.1/api/feedback", false},
      {"file:///tmp/feedback", false},
      {"not an address", false},
      {"", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(IsAcceptedFeedbackUrl(row.url), row.accepted) << row.url;
    // The factory must apply the same rule, returning null for each refused address, so callers
    // have to check the pointer before sending.
    EXPECT_EQ(MakeFeedbackSender(row.url) != nullptr, row.accepted) << row.url;
  }
}

TEST(FeedbackSender, PostsTheReportToATestServer) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/api/feedback", testsupport::LoopbackHttpServer::Answer(200, "{}"));
  const std::unique_ptr<FeedbackSender> sender = MakeFeedbackSender(server.Url("/api/feedback"));
  ASSERT_NE(sender, nullptr);
  sender->Send({.message = "hello", .email = "a@b.example", .platform = "linux", .width = 4, .height = 3});
  std::optional<FeedbackOutcome> outcome;
  // Stops at the first outcome, because it is delivered only once and a further poll would
  // overwrite it with nullopt. The deadline turns a post that never finishes into a failed
  // assertion instead of a hang.
  for (const auto give_up = std::chrono::steady_clock::now() + 10s;
       !outcome && std::chrono::steady_clock::now() < give_up;) {
    outcome = sender->Poll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->has_value());
  const std::vector<testsupport::ReceivedRequest> received = server.Requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_NE(received[0].body.find("hello"), std::string::npos);
  // Width 4 and height 3 arrive as "4x3". Searching for fragments is enough here and avoids
  // depending on the boundary, which is new for each report.
  EXPECT_NE(received[0].body.find("4x3"), std::string::npos);
}

}  // namespace
}  // namespace feedback
