/*
 * Feeds raw bytes to an MCP server and compares the lines it writes back, mostly as whole strings.
 * Refused messages and plain queries are answered during Receive, while an accepted tool call
 * writes nothing and waits as a numbered request. TakeRequests hands those requests out, and a
 * later CompleteText, CompleteImage or CompleteError with the same number writes the answer
 * through the same callback. Tests build their own fixtures, so the numbers start at 1 in each.
 * Input reaches the server as a byte stream, so a message counts only once its LF has arrived.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/Server.h"

namespace {

using mcp::Mode;
using nlohmann::json;

// A server whose output lines are kept, each checked to be one LF-ended line.
class ServerFixture {
 public:
  // The callback captures this, so the fixture must stay where it was built: a copied or moved
  // fixture would hold a server still writing to the old object's lines_.
  explicit ServerFixture(Mode mode = Mode::kAgent)
      : server_(
            [this](std::string_view line) {
              // Both checks are needed. For an empty line, size() - 1 wraps round to npos, which
              // is also what find returns, so the next check alone would pass; ends_with is the
              // one that fails.
              EXPECT_TRUE(line.ends_with('\n'));
              EXPECT_EQ(line.find('\n'), line.size() - 1);
              lines_.emplace_back(line.substr(0, line.size() - 1));
            },
            mode) {}

  mcp::Server& Get() { return server_; }
  // The lines written since the last call.
  std::vector<std::string> Take() { return std::exchange(lines_, {}); }
  // Sends input and returns the answer without its LF. The caller must supply the LF, or nothing
  // is answered. Any count other than one comes back as text such as "(0 lines)", which matches no
  // JSON answer and shows the count in the failure report. The lines are taken either way, so a
  // surplus can't spill into the next case.
  std::string Answer(std::string_view input) {
    server_.Receive(input);
    auto lines = Take();
    return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
  }

 private:
  // Declared before server_ because members are built in this order and destroyed in reverse: the
  // vector the callback appends to exists for the server's whole life.
  std::vector<std::string> lines_;
  mcp::Server server_;
};

TEST(Server, AnswersEnvelopeAndIdEdgeCases) {
  // Answers are compared byte for byte, which works because nlohmann::json keeps object keys
  // sorted: "error" or "id" comes first, "jsonrpc" after. The two extreme ids, 2^64 - 1 and -2^63,
  // must come back digit for digit, which a detour through double would spoil. The hundred nested
  // brackets are well-formed JSON, so their parse error comes from a limit on depth. Null is an id
  // like any other and is echoed with a result.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":"a","method":"nope"})",
       R"({"error":{"code":-32601,"message":"Method not found"},"id":"a","jsonrpc":"2.0"})"},
      {"[]", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"1.0","id":true,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":true,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":2,"id":3,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":4,"method":5})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"})",
       R"({"id":18446744073709551615,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":-9223372036854775808,"method":"ping"})",
       R"({"id":-9223372036854775808,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"} x)",
       R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"} // note)",
       R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {"{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"ping\"}",
       R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {std::string(100, '[') + std::string(100, ']'),
       R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":[]})",
       R"({"error":{"code":-32602,"message":"Invalid params"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":5}})",
       R"({"error":{"code":-32602,"message":"Invalid params"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call"})",
       R"({"error":{"code":-32602,"message":"Invalid params"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"quit","arguments":null}})",
       R"({"error":{"code":-32602,"message":"Invalid arguments for tool quit: arguments must be an object, not null"},"id":2,"jsonrpc":"2.0"})"},
  };
  ServerFixture server;
  // One server takes all the cases in turn, so a refused line must also leave it able to read the
  // next one.
  for (const auto& [input, answer] : cases) EXPECT_EQ(server.Answer(input + "\n"), answer) << input;
}

TEST(Server, WritesNothingForNotificationsAndBlankLines) {
  ServerFixture server;
  // The last two inputs are ordinary methods sent without an id. That makes them notifications
  // too, so neither a ping result nor a queued quit may come of them.
  for (const char* input : {"\n", "\r\n",
                            R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                            "\n",
                            R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3}})"
                            "\n",
                            R"({"jsonrpc":"2.0","method":"ping"})"
                            "\n",
                            R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"quit"}})"
                            "\n"}) {
    server.Get().Receive(input);
    EXPECT_TRUE(server.Take().empty()) << input;
  }
  // The call without an id took no number: the next accepted call is number 1.
  server.Get().Receive(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"quit"}})"
                       "\r\r\n");
  // The two CRs before the LF do no harm. Silence here means the call was accepted and is waiting,
  // which the request taken next confirms.
  EXPECT_TRUE(server.Take().empty());
  const auto requests = server.Get().TakeRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].sequence, 1u);
}

// The two notifications clients send are never answered, not even when they carry an id; any other message with an
// id gets exactly one answer, so its client never waits for ever.
TEST(Server, AnswersEveryOtherMessageWithAnIdOnce) {
  ServerFixture server;
  // The ids cover a number, a string and null, and the last message lacks the params a
  // cancellation normally has; none of this may bring out an answer.
  for (const char* input : {R"({"jsonrpc":"2.0","id":1,"method":"notifications/initialized"})",
                            R"({"jsonrpc":"2.0","id":"c","method":"notifications/cancelled","params":{"requestId":1}})",
                            R"({"jsonrpc":"2.0","id":null,"method":"notifications/initialized"})",
                            R"({"jsonrpc":"2.0","id":7,"method":"notifications/cancelled"})"}) {
    server.Get().Receive(std::string(input) + "\n");
    EXPECT_TRUE(server.Take().empty()) << input;
  }
  const std::pair<std::string, std::string> cases[] = {
      {R"({"jsonrpc":"2.0","id":2,"method":"notifications/other"})",
       R"({"error":{"code":-32601,"message":"Method not found"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"notifications/Initialized"})",
       R"({"error":{"code":-32601,"message":"Method not found"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/cancel"})",
       R"({"error":{"code":-32601,"message":"Method not found"},"id":4,"jsonrpc":"2.0"})"},
  };
  for (const auto& [input, answer] : cases) EXPECT_EQ(server.Answer(input + "\n"), answer) << input;
}

TEST(Server, FramesLinesAcrossChunks) {
  ServerFixture server;
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  // One chunk with two whole lines and the first 10 bytes of a third. Both whole lines are
  // answered at once and the remainder is kept for the next Receive.
  server.Get().Receive(ping + "\n" + ping + "\n" + ping.substr(0, 10));
  EXPECT_EQ(server.Take().size(), 2u);
  // The third message is now complete JSON, yet it stays unanswered: the LF ends a message, not
  // the closing brace.
  server.Get().Receive(ping.substr(10));
  EXPECT_TRUE(server.Take().empty());
  server.Get().Receive("\n");
  EXPECT_EQ(server.Take().size(), 1u);
}

TEST(Server, NegotiatesProtocolVersions) {
  // Each row is the tail of the request object, spliced in after the method. A version the
  // handshake knows is echoed; anything else gets 2025-11-25 instead of an error, including a
  // number, params that are no object, and no params at all. 2026-07-28 falls back as well,
  // although server/discover lists it.
  const std::pair<const char*, const char*> cases[] = {
      {R"("params":{"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"("params":{"protocolVersion":"2025-06-18"})", "2025-06-18"},
      {R"("params":{"protocolVersion":"2026-07-28"})", "2025-11-25"},
      {R"("params":{"protocolVersion":"1999-01-01"})", "2025-11-25"},
      {R"("params":{"protocolVersion":20241105})", "2025-11-25"},
      {R"("params":"text")", "2025-11-25"},
      {R"("other":0)", "2025-11-25"},
  };
  // The same server is initialized once per row, so a repeated handshake must be answered afresh
  // and not from the version agreed before.
  ServerFixture server(Mode::kInput);
  for (const auto& [params, version] : cases) {
    const json answer =
        json::parse(server.Answer(std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize",)") + params + "}\n"));
    EXPECT_EQ(answer["result"]["protocolVersion"], version) << params;
    EXPECT_EQ(answer["result"]["serverInfo"], json({{"name", "quarvel"}, {"version", "0.1.0"}}));
    EXPECT_EQ(answer["result"]["capabilities"], json::parse(R"({"tools":{"listChanged":false}})"));
  }
}

TEST(Server, DiscoversAndListsWithoutAHandshake) {
  ServerFixture server(Mode::kInput);
  // The first message this server sees is server/discover, with no initialize before it.
  const json discover = json::parse(server.Answer(R"({"jsonrpc":"2.0","id":1,"method":"server/discover"})"
                                                  "\n"))["result"];
  EXPECT_EQ(discover["supportedVersions"],
            json::parse(R"(["2026-07-28","2025-11-25","2025-06-18","2025-03-26","2024-11-05"])"));
  EXPECT_EQ(discover["_meta"]["io.modelcontextprotocol/serverInfo"]["name"], "quarvel");
  EXPECT_EQ(discover["ttlMs"], 3600000);
  EXPECT_EQ(discover["cacheScope"], "public");
  EXPECT_EQ(discover["resultType"], "complete");
  EXPECT_EQ(discover["instructions"], mcp::ServerInstructions(Mode::kInput));

  // The params are a bare number and are ignored here, whereas tools/call answers "Invalid params"
  // when its params are no object.
  const json list = json::parse(server.Answer(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":5})"
                                              "\n"))["result"];
  // The count holds for input mode; offering one more or one fewer tool there means changing it.
  EXPECT_EQ(list["tools"].size(), 17u);
  EXPECT_EQ(list["ttlMs"], 3600000);
  EXPECT_EQ(list["cacheScope"], "public");
}

TEST(Server, InstructionsCarryTheScriptingRulesInAgentMode) {
  const std::string input = mcp::ServerInstructions(Mode::kInput);
  const std::string agent = mcp::ServerInstructions(Mode::kAgent);
  EXPECT_EQ(input.size(), 1889u);
  // The help text is measured and only the rest of the agent text is pinned. With a help text of
  // 1000 bytes the total would be 3296. Editing the help text therefore leaves 2296 valid, while
  // an edit elsewhere that changes the length does not. size() counts bytes, so a non-ASCII
  // character adds more than one.
  EXPECT_EQ(agent.size(), 2296u + mcp::ScriptingHelpText().size());
  EXPECT_TRUE(input.starts_with("Control the visible Quarvel window"));
  EXPECT_TRUE(agent.contains(mcp::ScriptingHelpText()));
  EXPECT_TRUE(mcp::ScriptingHelpText().starts_with("- Scripts and plugins run in"));
  EXPECT_TRUE(agent.ends_with("press enter while a tool waits for a value."));
  EXPECT_TRUE(input.ends_with("press enter while a tool waits for a value."));
}

TEST(Server, RefusesToolsTheModeDoesNotOffer) {
  // The same bytes go to both servers below, so the mode alone decides the outcome.
  const std::string call =
      R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"open_model","arguments":{"path":"a.qrvl"}}})"
      "\n";
  ServerFixture input(Mode::kInput);
  EXPECT_EQ(
      json::parse(input.Answer(call))["error"]["message"],
      "Unknown tool: open_model is offered only when Quarvel runs with --mcp=agent; this session uses --mcp=input");
  // A refused call must not be queued as well, or it would be carried out after the client was
  // told no.
  EXPECT_TRUE(input.Get().TakeRequests().empty());
  ServerFixture agent(Mode::kAgent);
  agent.Get().Receive(call);
  EXPECT_TRUE(agent.Take().empty());
  const auto requests = agent.Get().TakeRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, mcp::ToolRequestKind::kOpenModel);
  EXPECT_EQ(requests[0].path, "a.qrvl");
}

TEST(Server, NumbersQueuedCallsAndAnswersEachOnceWithItsOwnId) {
  ServerFixture server;
  std::string input;
  // The same id twice, a refused call and a call answered at once between them.
  for (const char* params : {R"({"name":"state_get"})", R"({"name":"mouse_move","arguments":{"x":-1,"y":0}})",
                             R"({"name":"api_reference","arguments":{"query":"x"}})", R"({"name":"camera_get"})"}) {
    // All four calls share one id, so the id can't tell the server which call a completion belongs
    // to; the sequence number has to.
    input += std::string(R"({"jsonrpc":"2.0","id":"same","method":"tools/call","params":)") + params + "}\n";
  }
  server.Get().Receive(input);
  // Only the refused mouse_move and the api_reference call are answered during Receive, in the
  // order they came.
  const auto immediate = server.Take();
  ASSERT_EQ(immediate.size(), 2u);
  EXPECT_EQ(json::parse(immediate[0])["error"]["message"],
            "Invalid arguments for tool mouse_move: `x` must be at least 0, not -1");
  const json reference = json::parse(immediate[1])["result"];
  EXPECT_EQ(reference.size(), 2u);
  EXPECT_EQ(reference["content"][0]["type"], "text");

  const auto requests = server.Get().TakeRequests();
  // state_get and camera_get are the two left. They get 1 and 2 with no gap, so calls answered at
  // once use up no number.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].sequence, 1u);
  EXPECT_EQ(requests[1].sequence, 2u);
  EXPECT_TRUE(server.Get().TakeRequests().empty());
  // Taking the requests empties the queue but answers nobody: both calls count as waiting until
  // they are completed.
  EXPECT_EQ(server.Get().WaitingCalls(), 2u);

  mcp::ToolOutcome outcome;
  outcome.rendered_frame = 12;
  // Call 2 is finished before call 1, and answers follow the order of completion. The repeated 2
  // and the unissued 3 must be ignored, since a second answer to one request would break the
  // protocol.
  server.Get().CompleteText(2, outcome);
  server.Get().CompleteText(2, outcome);
  server.Get().CompleteError(3, "never issued");
  server.Get().CompleteError(1, "");
  const auto answers = server.Take();
  ASSERT_EQ(answers.size(), 2u);
  // A default outcome has no output, and its text becomes "ok".
  EXPECT_EQ(answers[0],
            R"({"id":"same","jsonrpc":"2.0","result":{"content":[{"text":"ok","type":"text"}],"resultType":"complete",)"
            R"("structuredContent":{"committed":false,"handled":false,"renderedFrame":12}}})");
  // An empty error message stays empty, unlike an empty output. The failure travels inside result
  // with isError set, not as a JSON-RPC error.
  EXPECT_EQ(answers[1],
            R"({"id":"same","jsonrpc":"2.0","result":{"content":[{"text":"","type":"text"}],"isError":true,)"
            R"("resultType":"complete"}})");
  EXPECT_EQ(server.Get().WaitingCalls(), 0u);
}

TEST(Server, AnswersImagesInBase64) {
  ServerFixture server;
  server.Get().Receive(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"screenshot"}})"
                       "\n"
                       R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"screenshot"}})"
                       "\n");
  // Neither request was taken first, so completing a call needs only its number. The first three
  // bytes encode to "UE5H" and the single byte left over to "/w==", which covers the padding and
  // the "/" of the standard alphabet. The bytes form no real PNG, so the content isn't checked.
  server.Get().CompleteImage(1, {'P', 'N', 'G', 0xff}, {});
  // An empty image still yields a content item, with empty data.
  server.Get().CompleteImage(2, {}, {});
  const auto answers = server.Take();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(json::parse(answers[0])["result"]["content"],
            json::parse(R"([{"data":"UE5H/w==","mimeType":"image/png","type":"image"}])"));
  EXPECT_EQ(json::parse(answers[1])["result"]["content"][0]["data"], "");
}

TEST(Server, WritesInvalidUtf8AsReplacementCharacters) {
  ServerFixture server;
  server.Get().Receive(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"state_get"}})"
                       "\n");
  mcp::ToolOutcome outcome;
  // 0xff and 0xfe can't occur in UTF-8, and each becomes its own U+FFFD (EF BF BD). The 0xc3 below
  // is a lead byte cut off by the end of the string and becomes one. By default nlohmann::json
  // throws when asked to write such bytes, which would cost the client its answer.
  outcome.output = "bad \xff\xfe end";
  outcome.saved_path = "/tmp/\xc3";
  server.Get().CompleteText(1, outcome);
  const auto answers = server.Take();
  ASSERT_EQ(answers.size(), 1u);
  const json answer = json::parse(answers[0]);
  EXPECT_EQ(answer["result"]["content"][0]["text"], "bad \xef\xbf\xbd\xef\xbf\xbd end");
  EXPECT_EQ(answer["result"]["structuredContent"]["savedPath"], "/tmp/\xef\xbf\xbd");
}

TEST(Server, SkipsAnOverlongLineAndAnswersItOnce) {
  ServerFixture server;
  const std::string chunk(1 << 20, ' ');
  // The loop stops only once more than kMaxLineBytes have gone out, all without an LF. With a
  // limit of 4 MiB it would send five chunks.
  for (size_t sent = 0; sent <= mcp::kMaxLineBytes; sent += chunk.size()) server.Get().Receive(chunk);
  auto lines = server.Take();
  // The error is written while the line is still open, so the client needn't end the line to hear
  // of it, and it comes once however many chunks follow.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})");
  // The rest of the line is dropped up to its LF; the next line is read as usual.
  server.Get().Receive(chunk + "x\n" + R"({"jsonrpc":"2.0","id":1,"method":"ping"})" + "\n");
  lines = server.Take();
  ASSERT_EQ(lines.size(), 1u) << lines[0];
  EXPECT_EQ(lines[0], R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST(Server, RefusesCallsPastTheWaitingBound) {
  ServerFixture server;
  std::string calls;
  // The <= sends one call more than may wait, so exactly the last one is refused.
  for (size_t i = 0; i <= mcp::kMaxWaitingCalls; ++i) {
    calls += R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"camera_get"}})"
             "\n";
  }
  server.Get().Receive(calls);
  const auto lines = server.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"error":{"code":-32000,"message":"Too many calls are waiting"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_EQ(server.Get().TakeRequests().size(), mcp::kMaxWaitingCalls);
  // An answered call makes room again.
  server.Get().CompleteText(1, {});
  // Drops the answer to call 1, so that the emptiness checked below concerns the new call alone.
  server.Take();
  server.Get().Receive(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"camera_get"}})"
                       "\n");
  EXPECT_TRUE(server.Take().empty());
  // The refused call took no number, so the new one directly follows the last accepted call.
  EXPECT_EQ(server.Get().TakeRequests().at(0).sequence, mcp::kMaxWaitingCalls + 1);
}

}  // namespace
