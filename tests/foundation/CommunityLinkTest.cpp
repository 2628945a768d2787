// The community link: the answer's parser and the client that fetches it once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "foundation/community/CommunityLinkClient.h"
#include "foundation/community/ParseCommunityLink.h"
#include "loopback/LoopbackHttpServer.h"
#include "support/ByteText.h"

namespace community {
namespace {

using testsupport::ToBytes;
using namespace std::chrono_literals;

// The expected link doubles as the verdict, with an empty string meaning the body must be refused.
// The rows bracket the code length from both sides: "xy" with two characters and the run of 64
// pass, while one character and 65 fail.
TEST(ParseCommunityLink, AcceptsOnlyWellFormedInviteLinks) {
  const struct {
    // Goes to SCOPED_TRACE, so a failed check names its row.
    const char* name;
    std::string body;
    std::string link;
  } rows[] = {
      {"short form", R"({"discord_url":"https://discord.gg/abC-12"})", "https://discord.gg/abC-12"},
      {"site form", R"({"other":1,"discord_url":"https://discord.com/invite/xy"})", "https://discord.com/invite/xy"},
      {"longest code", "{\"discord_url\":\"https://discord.gg/" + std::string(64, 'a') + "\"}",
       "https://discord.gg/" + std::string(64, 'a')},
      {"code too long", "{\"discord_url\":\"https://discord.gg/" + std::string(65, 'a') + "\"}", ""},
      {"code too short", R"({"discord_url":"https://discord.gg/a"})", ""},
      {"path in code", R"({"discord_url":"https://discord.gg/ab/cd"})", ""},
      {"query in code", R"({"discord_url":"https://discord.gg/ab?x=1"})", ""},
      {"plain http", R"({"discord_url":"http://discord.gg/abcd"})", ""},
      {"other host", R"({"discord_url":"https://discord.gg.evil.example/abcd"})", ""},
      {"site without invite path", R"({"discord_url":"https://discord.com/abcd"})", ""},
      {"not a string", R"({"discord_url":42})", ""},
      {"missing member", R"({"url":"https://discord.gg/abcd"})", ""},
      {"array", R"(["https://discord.gg/abcd"])", ""},
      {"not JSON", "discord_url=https://discord.gg/abcd", ""},
      {"truncated", R"({"discord_url":"https://discord.gg/abcd")", ""},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The parser takes bytes rather than text, hence the conversion. A non-fatal check lets the
    // remaining rows run after a mismatch.
    EXPECT_EQ(ParseCommunityLink(ToBytes(row.body)), row.link);
  }
}

// A fetcher whose completed entries the test hands in; it records what was submitted.
class ScriptedFetcher final : public http::Fetcher {
 public:
  // Held through a shared_ptr because the client takes ownership of the fetcher. The test keeps
  // its own pointer to the log and can still script and inspect the fetcher afterwards.
  struct Log {
    std::vector<http::FetchRequest> submitted;
    std::vector<http::CompletedFetch> ready;
    // Counts calls, including those that return nothing, so a test can tell whether the client
    // still polls.
    int takes = 0;
  };
  explicit ScriptedFetcher(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  // The id is the list size after the push, so the first request gets 1. The tests below rely on
  // this when they script an entry with id 1 as the client's own.
  uint64_t Submit(http::FetchRequest request) override {
    log_->submitted.push_back(std::move(request));
    return log_->submitted.size();
  }
  void Cancel(uint64_t) override {}
  std::vector<http::CompletedFetch> TakeCompleted() override {
    ++log_->takes;
    // Hands the entries over and leaves an empty list behind, so a scripted entry is delivered
    // once.
    return std::exchange(log_->ready, {});
  }

 private:
  std::shared_ptr<Log> log_;
};

http::FetchResult Answer(int32_t status, std::string_view body) {
  return http::FetchResponse{status, {}, ToBytes(body)};
}

// The parser accepts this body, so where a test below expects no link from it, the cause must be
// the status or the size and not the content.
constexpr std::string_view kGoodAnswer = R"({"discord_url":"https://discord.gg/quarvel"})";

// There is no Poll here: the request must already be submitted when the constructor returns.
TEST(CommunityLinkClient, SubmitsOneJsonRequestWithItsLimits) {
  auto log = std::make_shared<ScriptedFetcher::Log>();
  CommunityLinkClient client(std::make_unique<ScriptedFetcher>(log), "https://example.com/api/community");
  // Fatal on purpose, since the next line indexes the first element and would read past the end of
  // an empty list.
  ASSERT_EQ(log->submitted.size(), 1u);
  const http::FetchRequest& request = log->submitted[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, "https://example.com/api/community");
  EXPECT_EQ(request.headers, (http::HeaderList{{"Accept", "application/json"}}));
  EXPECT_TRUE(request.body.empty());
  EXPECT_EQ(request.timeout, 15000ms);
  EXPECT_EQ(request.maxResponseBytes, 65536u);
}

TEST(CommunityLinkClient, TakesTheLinkOnlyFromAnAnswerWithStatus200) {
  const struct {
    const char* name;
    http::FetchResult result;
    std::string link;
  } rows[] = {
      {"good answer", Answer(200, kGoodAnswer), "https://discord.gg/quarvel"},
      {"answer the parser rejects", Answer(200, "{}"), ""},
      {"not found", Answer(404, kGoodAnswer), ""},
      {"server error", Answer(500, kGoodAnswer), ""},
      {"created is not 200", Answer(201, kGoodAnswer), ""},
      {"fetch failed", std::unexpected("the request timed out"), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto log = std::make_shared<ScriptedFetcher::Log>();
    CommunityLinkClient client(std::make_unique<ScriptedFetcher>(log), "https://example.com/");
    // Polling with nothing completed must leave the link empty and must not end the polling, or
    // the entries scripted next would never be collected.
    client.Poll();
    EXPECT_EQ(client.Link(), "");
    // An entry of another id is dropped; the client's own entry ends its polling.
    log->ready = {{99, Answer(200, R"({"discord_url":"https://discord.gg/other"})")}, {1, row.result}};
    client.Poll();
    EXPECT_EQ(client.Link(), row.link);
    // The count is saved once the client has its own entry. The next entry has the matching id and
    // a good link, yet Poll must not even ask for it. This holds for the failing rows too, so a
    // failure is final and is not retried.
    const int takes = log->takes;
    log->ready = {{1, Answer(200, R"({"discord_url":"https://discord.gg/later"})")}};
    client.Poll();
    EXPECT_EQ(log->takes, takes);
    EXPECT_EQ(client.Link(), row.link);
  }
}

// Passes everything through to a real fetcher and counts the entries it hands out.
class CountingFetcher final : public http::Fetcher {
 public:
  CountingFetcher(std::unique_ptr<http::Fetcher> inner, std::shared_ptr<std::atomic<int>> handed_out)
      : inner_(std::move(inner)), handed_out_(std::move(handed_out)) {}

  // The inner fetcher's id is returned unchanged, so the client can match it against the entries
  // that come back.
  uint64_t Submit(http::FetchRequest request) override { return inner_->Submit(std::move(request)); }
  void Cancel(uint64_t id) override { inner_->Cancel(id); }
  std::vector<http::CompletedFetch> TakeCompleted() override {
    // The count rises while the client's Poll is still running. PollUntilAnswered reads it only
    // after Poll has returned, so the client has finished with the entry by then.
    std::vector<http::CompletedFetch> entries = inner_->TakeCompleted();
    *handed_out_ += static_cast<int>(entries.size());
    return entries;
  }

 private:
  std::unique_ptr<http::Fetcher> inner_;
  std::shared_ptr<std::atomic<int>> handed_out_;
};

// Polls once per "frame" until the client has been handed its answer.
void PollUntilAnswered(CommunityLinkClient& client, const std::atomic<int>& handed_out) {
  // Uses the steady clock so that a change of the system time can't stretch or cut the wait.
  // Running out of time is not reported here; the caller's check of the count shows it.
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (handed_out == 0 && std::chrono::steady_clock::now() < give_up) {
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
}

TEST(CommunityLinkClient, FetchesTheLinkOverTheNetworkAndRefusesOversizedAnswers) {
  // Declared before the clients so that it outlives them.
  testsupport::LoopbackHttpServer server;
  server.Serve("/community", testsupport::LoopbackHttpServer::Answer(200, kGoodAnswer));
  // A valid answer padded past the cap with trailing white space.
  server.Serve("/huge",
               testsupport::LoopbackHttpServer::Answer(200, std::string(kGoodAnswer) + std::string(65537, ' ')));
  const struct {
    std::string target;
    std::string link;
  } rows[] = {{"/community", "https://discord.gg/quarvel"}, {"/huge", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    auto handed_out = std::make_shared<std::atomic<int>>(0);
    CommunityLinkClient client(std::make_unique<CountingFetcher>(http::MakeWorkerFetcher(), handed_out),
                               server.Url(row.target));
    PollUntilAnswered(client, *handed_out);
    // An empty link alone can't tell a refused answer from one that never came. For "/huge" this
    // count shows that the fetch did complete before the link is checked.
    EXPECT_EQ(*handed_out, 1);
    EXPECT_EQ(client.Link(), row.link);
  }
  EXPECT_EQ(server.Requests().at(0).Header("accept"), "application/json");
}

TEST(MakeCommunityLinkClient, MakesAClientWithAFetcherOfItsOwn) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/community", testsupport::LoopbackHttpServer::Answer(200, kGoodAnswer));
  const std::unique_ptr<CommunityLinkClient> client = MakeCommunityLinkClient(server.Url("/community"));
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  // The factory builds the fetcher itself, so no counter can be put in between. Waiting for a
  // non-empty link works because this answer is a good one; otherwise the loop would run for the
  // full five seconds.
  while (client->Link().empty() && std::chrono::steady_clock::now() < give_up) {
    client->Poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(client->Link(), "https://discord.gg/quarvel");
}

}  // namespace
}  // namespace community
