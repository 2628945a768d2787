// Plugins' network requests against servers on 127.0.0.1: what is refused before anything is sent, what a request
// carries, how results reach the plugin, and the requests that are dropped or failed on its behalf.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "loopback/LoopbackHttpServer.h"
#include "model/Model.h"
#include "support/HeldFetcher.h"

namespace plugins::testing {
namespace {

using testsupport::LoopbackHttpServer;

// Fixture that runs a plugin's network requests from end to end: a test loads a plugin called
// "net" whose commands hold the code under test, grants or withholds its permission, runs a
// command, and polls the host until a result is delivered. Results reach the plugin only inside
// PollRequests, so a test can act between the arrival of a response and its delivery. What was
// sent is checked at two places, the fetcher's list of submitted requests and the requests the
// servers received.
class NetworkTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // With no deadline of the fetcher's own, requests keep the time-out the host gives them.
    UseFetcher(std::nullopt);
    first_.Serve("/data", LoopbackHttpServer::Answer(200, "data"));
    // Stands for a request that stays in flight: its answer is held back for 30 seconds, longer
    // than Deliver waits.
    first_.Serve("/slow", {{std::chrono::seconds(30), ""}});
  }
  void TearDown() override {
    // The fetcher's workers end before the servers that answer them.
    host_.reset();
    HostFixture::TearDown();
  }

  // Replaces the host's fetcher. The list of submitted requests belongs to the fetcher, so it
  // starts empty again with each call.
  void UseFetcher(std::optional<std::chrono::milliseconds> deadline) {
    auto fetcher = std::make_unique<HeldFetcher>(deadline);
    // The address is taken before the move, which leaves the local pointer empty. The host owns
    // the fetcher from then on, and fetcher_ only observes it.
    fetcher_ = fetcher.get();
    host_->SetFetcher(std::move(fetcher));
  }

  static std::string HostOf(const LoopbackHttpServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

  // Loads the plugin "net", asking for the first server and for "*.localhost" on its port, with one command per
  // piece of code ("c0", "c1", ...); the code may await and reach `context`.
  void LoadNet(std::span<const std::string> codes) {
    // The pieces become an array of async functions in the plugin's source, and activate registers
    // one command for each. A command's number is thus the index of its code in the span.
    std::string source = "const cases = [\n";
    // The semicolon is added here, so a piece of code may end without one.
    for (const std::string& code : codes) source += "  async (context) => { " + code + "; },\n";
    source +=
        "];\nexport function activate(context) {\n"
        "  cases.forEach((run, i) => context.registerCommand({ id: 'c' + i, title: 'C', run: () => run(context) "
        "}));\n}\n";
    const std::string port = std::to_string(first_.Port());
    WritePlugin("net", source, R"({"network": ["127.0.0.1:)" + port + R"(", "*.localhost:)" + port + R"("]})");
    LoadFolder();
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_EQ(StatusOf("net").error, std::nullopt);
  }
  // Changes the permission of the loaded plugin, so LoadNet comes first. Requests already in
  // flight are affected too when the permission is taken away.
  void Grant(bool granted) { ASSERT_TRUE(host_->SetPermissionsGranted(document_, "net", granted, Options())); }

  // Polls until something is delivered; false when nothing is within the limit.
  bool Deliver(document::TaskHost& tasks) {
    // The limit is shorter than the 30 seconds of the stalled answers, so a delivery that depends
    // on one of them arriving fails the test instead of waiting it out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls at least once before looking at the clock, and stops at the first poll that delivers,
    // leaving later results for another call.
    while (!host_->PollRequests(tasks, Options())) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::yield();
    }
    return true;
  }
  bool Deliver() { return Deliver(document_); }

  // The server that plugin.json asks for.
  LoopbackHttpServer first_;
  // Its port is not asked for, so a request received here shows that a refusal failed or a
  // redirect was followed.
  LoopbackHttpServer second_;
  // Owned by the host; valid until the host gets another fetcher or is reset.
  HeldFetcher* fetcher_ = nullptr;
};

TEST_F(NetworkTest, RefusedRequestsLeaveNoTraceAndARedirectIsNotFollowed) {
  first_.Serve("/moved", LoopbackHttpServer::Answer(301, "moved", {"Location: " + second_.Url("/target")}));
  second_.Serve("/target", LoopbackHttpServer::Answer(200, "target"));
  const std::string refused_host =
      "PermissionError: This plugin may not connect to {}; add it to \"network\" in the permissions of its "
      "plugin.json";
  // Puts the host into the first "{}" of the message. The text is copied first because replace
  // edits it in place, and the template serves several cases.
  const auto refused = [&](const std::string& host) {
    std::string text = refused_host;
    return text.replace(text.find("{}"), 2, host);
  };
  struct Case {
    std::string what;
    std::string code;
    bool granted;
    std::string error;      // the command's first line; "" when the request goes out
    std::string delivered;  // the message the delivery shows
  };
  const std::string port = std::to_string(first_.Port());
  const std::vector<Case> cases = {
      {"a host plugin.json does not ask for", "await context.fetch('https://elsewhere.test/x')", true,
       refused("elsewhere.test"), ""},
      {"a host asked for but not granted", "await context.fetch('" + first_.Url("/x") + "')", false,
       "PermissionError: Plugin net needs the \"network\" permission, which you can grant in Extensions > Manage "
       "Extensions",
       ""},
      {"a wildcard's bare domain", "await context.fetch('http://localhost:" + port + "/x')", true,
       refused("localhost:" + port), ""},
      {"another port of the same address", "await context.fetch('" + second_.Url("/target") + "')", true,
       refused(HostOf(second_)), ""},
      {"user information before the host", "await context.fetch('http://user@" + HostOf(first_) + "/x')", true,
       "TypeError: URLs with user names, passwords or IP version 6 addresses can't be fetched", ""},
      {"a redirect to the second server",
       "const r = await context.fetch('" + first_.Url("/moved") +
           "'); context.showMessage(r.status + ' ' + r.headers.get('Location') + ' ' + await r.text())",
       true, "", "301 " + second_.Url("/target") + " moved"},
  };
  std::vector<std::string> codes;
  for (const Case& item : cases) codes.push_back(item.code);
  LoadNet(codes);

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& item = cases[i];
    SCOPED_TRACE(item.what);
    Grant(item.granted);
    // These snapshots follow Grant, so a change made by granting is not counted against the
    // request.
    const std::string state_before = Get(extensions_file());
    const uint64_t revision = document_.GetModel().GetRevision();
    // The fetcher is the same for all cases and its list grows, so a refusal is checked as no
    // growth rather than as an empty list.
    const size_t submitted = fetcher_->Submitted()->size();
    // A refusal is the result of the command itself. A request that goes out leaves the command
    // waiting at its await, and Run returns "".
    EXPECT_EQ(FirstLine(Run("net", "c" + std::to_string(i))), item.error);
    if (item.error.empty()) {
      ASSERT_TRUE(Deliver());
      EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{item.delivered});
    } else {
      EXPECT_EQ(fetcher_->Submitted()->size(), submitted);
      EXPECT_FALSE(host_->PollRequests(document_, Options()));
      EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{});
    }
    EXPECT_EQ(Get(extensions_file()), state_before);
    EXPECT_EQ(document_.GetModel().GetRevision(), revision);
    EXPECT_FALSE(fs::exists(data_dir() / "net"));
    EXPECT_FALSE(fs::exists(settings_dir() / "net.json"));
  }
  // Of the six cases only the redirect reached a server, and it did so once.
  ASSERT_EQ(first_.Requests().size(), 1u);
  EXPECT_EQ(first_.Requests()[0].target, "/moved");
  EXPECT_TRUE(second_.Requests().empty()) << "the redirect was followed";
}

TEST_F(NetworkTest, RequestChecksRefuseBeforeAnythingIsSent) {
  const std::string url = first_.Url("/data");
  // The URL is asked for and granted, so the options are the only ground for refusing these calls.
  const auto with = [&](const std::string& options) { return "await context.fetch('" + url + "', " + options + ")"; };
  struct Case {
    std::string code;
    std::string error;
  };
  // Header names are matched whatever their case but quoted as the plugin wrote them, as HOST
  // shows, while the method is quoted in capitals. The doubled backslashes in 'x-split' leave the
  // escapes to JavaScript, so the value holds a real line break that would otherwise start a new
  // header.
  const std::vector<Case> cases = {
      {"await context.fetch(42)", "TypeError: fetch expects a URL string"},
      {with("5"), "TypeError: fetch options must be objects"},
      {with("{ method: 7 }"), "TypeError: Request methods must be strings"},
      {with("{ method: 'trace' }"), "TypeError: Plugins can't send TRACE requests"},
      {with("{ headers: null }"), "TypeError: Request headers are an object of names and values"},
      {with("{ headers: { 'Content-Length': '4' } }"), "TypeError: Plugins can't set the Content-Length header"},
      {with("{ headers: { HOST: 'a.test' } }"), "TypeError: Plugins can't set the HOST header"},
      {with("{ headers: { 'Transfer-Encoding': 'chunked' } }"),
       "TypeError: Plugins can't set the Transfer-Encoding header"},
      {with("{ headers: { 'bad name': 'x' } }"), "TypeError: 'bad name' is not a header a request can carry"},
      {with("{ headers: { '': 'x' } }"), "TypeError: '' is not a header a request can carry"},
      {with("{ headers: { 'x-split': 'a\\r\\nb' } }"), "TypeError: 'x-split' is not a header a request can carry"},
      {with("{ method: 'POST', body: 5 }"), "TypeError: Expected a Uint8Array or ArrayBuffer"},
      {"await context.fetch('ftp://" + HostOf(first_) + "/data')",
       "TypeError: Plugins fetch only http:// and https:// URLs"},
      {"await context.fetch('http://" + HostOf(first_) + "/a b')",
       "TypeError: URLs can't hold spaces, control characters or backslashes; encode them"},
      {"await context.fetch('http://127.0.0.1:0/data')", "TypeError: '0' is not a port"},
  };
  std::vector<std::string> codes;
  for (const Case& item : cases) codes.push_back(item.code);
  LoadNet(codes);
  Grant(true);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(FirstLine(Run("net", "c" + std::to_string(i))), cases[i].error) << cases[i].code;
  }
  // The refusals come from the checks on the call and not from the fetcher, which was handed
  // nothing.
  EXPECT_TRUE(fetcher_->Submitted()->empty());
  EXPECT_FALSE(host_->PollRequests(document_, Options()));
  EXPECT_TRUE(first_.Requests().empty());
}

TEST_F(NetworkTest, ARequestCarriesWhatThePluginGaveAndTheResponseComesAsReceived) {
  // A header value that is not UTF-8 reaches the plugin with U+FFFD in its place.
  first_.Serve("/echo?q=1", LoopbackHttpServer::Answer(404, "missing", {"X-Tag: a", "X-Tag: b", "X-Raw: r\xFF"}));
  // The scheme is in capitals, the method in lower case, one header value is a number and the URL
  // has a fragment, so the checks below can see each one normalised. The entries are filtered to
  // x-tag so that other headers in the response don't matter.
  const std::string code =
      "const r = await context.fetch('HTTP://" + HostOf(first_) +
      "/echo?q=1#part', { method: 'post', headers: { 'X-Count': 3, 'Content-Type': 'text/plain' }, body: "
      "'\\u00e9' });\n"
      "context.showMessage([r.status, r.ok, r.headers.get('X-TAG'), r.headers.has('x-none'), r.headers.get('x-raw'),"
      " JSON.stringify(r.headers.entries().filter(([name]) => name === 'x-tag')), await r.text()].join('|'))";
  LoadNet(std::vector<std::string>{code});
  Grant(true);
  EXPECT_EQ(Run("net", "c0"), "");
  ASSERT_TRUE(Deliver());
  // A 404 is delivered as a response with ok false, not as a failure. The two X-Tag headers read
  // as one entry, joined to "a, b" under a lower-case name.
  EXPECT_EQ(host_->TakeMessages(),
            std::vector<std::string>{"404|false|a, b|false|r\uFFFD|[[\"x-tag\",\"a, b\"]]|missing"});

  ASSERT_EQ(fetcher_->Submitted()->size(), 1u);
  const http::FetchRequest& sent = fetcher_->Submitted()->front();
  EXPECT_EQ(sent.method, "POST");
  // The fragment "#part" is gone; the query stays.
  EXPECT_EQ(sent.url, first_.Url("/echo?q=1"));
  // Names as written, in the order of the parsed object.
  EXPECT_EQ(sent.headers, (http::HeaderList{{"Content-Type", "text/plain"}, {"X-Count", "3"}}));
  // The plugin set neither limit, so these are the host's own: 30 seconds, and 64 * 1024 * 1024 =
  // 67,108,864 bytes.
  EXPECT_EQ(sent.timeout, std::chrono::milliseconds(30'000));
  EXPECT_EQ(sent.maxResponseBytes, 67'108'864u);
  ASSERT_EQ(first_.Requests().size(), 1u);
  const testsupport::ReceivedRequest received = first_.Requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.target, "/echo?q=1");
  EXPECT_EQ(received.Header("content-type"), "text/plain");
  EXPECT_EQ(received.Header("x-count"), "3");
  // The one character U+00E9 goes out as its two UTF-8 bytes.
  EXPECT_EQ(received.body, "\xC3\xA9");
}

TEST_F(NetworkTest, ABodyIsReadOnceAndOnlyWhileItsResponseIsDelivered) {
  first_.Serve("/json", LoopbackHttpServer::Answer(200, R"({"a": [1, 2]})"));
  first_.Serve("/bad", LoopbackHttpServer::Answer(200, "a\xFF"));
  const std::vector<std::string> codes = {
      "const r = await context.fetch('" + first_.Url("/data") +
          "'); const bytes = await r.bytes(); let again = ''; try { await r.text(); } catch (e) { again = e.message; }"
          " context.showMessage(bytes.length + ' ' + again)",
      "globalThis.kept = await context.fetch('" + first_.Url("/data") + "')",
      "await globalThis.kept.text()",
      "const r = await context.fetch('" + first_.Url("/json") +
          "'); context.showMessage(JSON.stringify(await r.json()))",
      "const r = await context.fetch('" + first_.Url("/bad") + "'); context.showMessage(await r.text())",
  };
  LoadNet(codes);
  Grant(true);
  // c1 and c2 are left out because they depend on each other and are run in order below.
  const struct {
    std::string command;
    std::string message;
  } deliveries[] = {
      {"c0", "4 A response's body reads only once"},
      {"c3", R"({"a":[1,2]})"},
      {"c4", "a\uFFFD"},
  };
  for (const auto& delivery : deliveries) {
    EXPECT_EQ(Run("net", delivery.command), "");
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{delivery.message});
  }
  // c1 stores the response in a global, which outlives the delivery. c2 is a later command, so its
  // read falls outside that delivery and fails at once, although the body was not read before.
  EXPECT_EQ(Run("net", "c1"), "");
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(FirstLine(Run("net", "c2")),
            "TypeError: Read a response's body in the code that awaits it; it isn't kept for later");
}

TEST_F(NetworkTest, RevokingFailsRequestsInFlightAndResponsesThatArrived) {
  const std::vector<std::string> codes = {
      "await context.fetch('" + first_.Url("/slow") + "')",
      "await context.fetch('" + first_.Url("/data") + "'); context.showMessage('delivered')",
  };
  LoadNet(codes);
  Grant(true);
  EXPECT_EQ(Run("net", "c0"), "");
  EXPECT_EQ(Run("net", "c1"), "");
  // Without a poll the response to c1 waits in the fetcher, while c0 is still unanswered. Revoking
  // therefore meets one request of each kind.
  ASSERT_TRUE(fetcher_->WaitForResults(1)) << "the response to c1 arrives";
  Grant(false);
  ASSERT_TRUE(Deliver());
  const std::string revoked = "Plugin net: The request failed: the permission was revoked";
  // Both requests fail alike, and c1's own 'delivered' is not shown.
  EXPECT_EQ(host_->TakeMessages(), (std::vector<std::string>{revoked, revoked}));
  EXPECT_FALSE(host_->PollRequests(document_, Options())) << "the response that arrived is gone";
}

TEST_F(NetworkTest, TheFetchersTimeOutAndSizeCapArriveAsFailures) {
  first_.Serve("/stall", {{std::chrono::seconds(30), ""}});
  // One byte over the cap of 67,108,864.
  first_.Serve("/huge", LoopbackHttpServer::Answer(200, std::string(67'108'865, 'x')));
  struct Case {
    std::string target;
    // Shortens the time-out on the wire, so the stalled server is given up on soon.
    std::optional<std::chrono::milliseconds> deadline;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/stall", std::chrono::milliseconds(300), "Plugin net: The request failed: the request timed out"},
      {"/huge", std::nullopt, "Plugin net: The request failed: the response is larger than 67108864 bytes"},
  };
  std::vector<std::string> codes;
  for (const Case& item : cases) codes.push_back("await context.fetch('" + first_.Url(item.target) + "')");
  LoadNet(codes);
  Grant(true);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].target);
    // The deadline is fixed when a fetcher is made, so each case needs a new one, in place before
    // its command runs. The previous case's request has been delivered by then.
    UseFetcher(cases[i].deadline);
    EXPECT_EQ(Run("net", "c" + std::to_string(i)), "");
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{cases[i].message});
  }
}

TEST_F(NetworkTest, RequestsOfAnEarlierStartAreDroppedAndThoseOfAnotherModelClosed) {
  LoadNet(std::vector<std::string>{"await context.fetch('" + first_.Url("/data") + "'); context.showMessage('got')"});
  Grant(true);

  EXPECT_EQ(Run("net", "c0"), "");
  ASSERT_TRUE(fetcher_->WaitForResults(1));
  // Turning the plugin off and on gives it a new start. The response that waits belongs to the old
  // one and is dropped without a message, since the code that awaited it is gone.
  ASSERT_TRUE(host_->SetEnabled(document_, "net", false, Options()));
  ASSERT_TRUE(host_->SetEnabled(document_, "net", true, Options()));
  EXPECT_FALSE(host_->PollRequests(document_, Options()));
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{});

  // The permission outlasts the restart, so no second Grant is needed.
  EXPECT_EQ(Run("net", "c0"), "");
  ASSERT_TRUE(fetcher_->WaitForResults(1));
  document::Document other{model::Model(), {}};
  // The serial is what tells the models apart here; with equal ones the rest of the test would
  // prove nothing.
  ASSERT_NE(other.GetModel().GetSerial(), document_.GetModel().GetSerial());
  // Polling with the other document counts as a delivery, but what arrives is a failure, and 'got'
  // is not shown.
  ASSERT_TRUE(Deliver(other));
  EXPECT_EQ(host_->TakeMessages(),
            std::vector<std::string>{"Plugin net: The model the request was sent from is no longer open"});
}

TEST_F(NetworkTest, APluginHasAtMostEightRequestsInFlightPerStart) {
  // The catch swallows later failures of a request. The limit still shows as the command's error,
  // so fetch must throw it at the call rather than reject its promise.
  const std::string slow = "context.fetch('" + first_.Url("/slow") + "').catch(() => {})";
  const std::string fast = "context.fetch('" + first_.Url("/data") + "').catch(() => {})";
  const std::vector<std::string> codes = {
      "for (let i = 0; i < 7; i++) " + slow + "; " + fast,
      fast,
  };
  LoadNet(codes);
  Grant(true);
  const std::string limit = "RangeError: A plugin may have at most 8 requests in flight";
  EXPECT_EQ(Run("net", "c0"), "");
  EXPECT_EQ(FirstLine(Run("net", "c1")), limit);
  ASSERT_TRUE(fetcher_->WaitForResults(1));
  // The fast request is delivered and the count falls from 8 to 7. The next c1 brings it back to
  // 8, and the one after that is refused.
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(Run("net", "c1"), "") << "a delivered request no longer counts";
  EXPECT_EQ(FirstLine(Run("net", "c1")), limit);

  // The requests of the earlier start are gone with it.
  ASSERT_TRUE(host_->SetEnabled(document_, "net", false, Options()));
  ASSERT_TRUE(host_->SetEnabled(document_, "net", true, Options()));
  // All eight are accepted again, which they could not be if the requests of the earlier start
  // still counted.
  EXPECT_EQ(Run("net", "c0"), "");
  EXPECT_EQ(FirstLine(Run("net", "c1")), limit);
}

TEST_F(NetworkTest, ADeliveryTheFrameBudgetTurnsAwayWaitsForALaterFrame) {
  LoadNet(std::vector<std::string>{"await context.fetch('" + first_.Url("/data") + "'); context.showMessage('got')"});
  Grant(true);
  // Set after loading, so the budget of zero bears on the delivery that follows.
  host_->SetFrameBudget(0);
  host_->StartFrame();
  EXPECT_EQ(Run("net", "c0"), "");
  ASSERT_TRUE(fetcher_->WaitForResults(1));
  // False means postponed here, not dropped: the result is kept for the next frame.
  EXPECT_FALSE(host_->PollRequests(document_, Options()));
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{});
  // The budget is still zero, so it is the earlier refusal that lets the delivery through in this
  // frame, not a larger allowance.
  host_->StartFrame();
  EXPECT_TRUE(host_->PollRequests(document_, Options())) << "the call turned away longest ago goes first";
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"got"});
}

TEST_F(NetworkTest, WithoutAFetcherNothingIsOfferedOrSent) {
  // Comes before LoadNet, so the plugin starts without the feature. The call bypasses UseFetcher
  // and leaves fetcher_ as it was, which is why the checks below use the server's requests
  // instead.
  host_->SetFetcher(nullptr);
  LoadNet(std::vector<std::string>{"context.showMessage(String(context.features.includes('network')))",
                                   "await context.fetch('" + first_.Url("/data") + "')"});
  // With the permission granted, the error of c1 can only come from the missing fetcher.
  Grant(true);
  EXPECT_EQ(Run("net", "c0"), "");
  EXPECT_EQ(host_->TakeMessages(), std::vector<std::string>{"false"});
  EXPECT_EQ(FirstLine(Run("net", "c1")), "Error: This build of Quarvel can't make network requests");
  EXPECT_FALSE(host_->PollRequests(document_, Options()));
  EXPECT_TRUE(first_.Requests().empty());
}

}  // namespace
}  // namespace plugins::testing
