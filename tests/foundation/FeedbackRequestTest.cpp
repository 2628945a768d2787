// The feedback report's multipart/form-data post, byte for byte, and as a server receives it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/http/CurlFetch.h"
#include "foundation/http/FeedbackRequest.h"
#include "loopback/LoopbackHttpServer.h"
#include "support/ByteText.h"

namespace http {
namespace {

using testsupport::ToBytes;
using testsupport::ToText;
using namespace std::chrono_literals;

// A fixed boundary lets the tests spell out the expected body in full. It has the shape the sender
// generates, "quarvel-" and 32 hexadecimal digits.
constexpr std::string_view kBoundary = "quarvel-0123456789abcdef0123456789abcdef";

// The blank line ends the part's headers, and the value follows raw. The closing CRLF lets parts
// be joined by plain concatenation, since each delimiter must start on a new line.
std::string TextPart(std::string_view name, std::string_view value) {
  return "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"" + std::string(name) +
         "\"\r\n\r\n" + std::string(value) + "\r\n";
}

// The file name goes in exactly as given, so a row must pass the name as it should look after
// cleaning, not the one set in the report.
std::string FilePart(std::string_view name, std::string_view file_name, std::string_view type, std::string_view bytes) {
  return "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"" + std::string(name) +
         "\"; filename=\"" + std::string(file_name) + "\"\r\nContent-Type: " + std::string(type) + "\r\n\r\n" +
         std::string(bytes) + "\r\n";
}

const std::string kClosing = "--" + std::string(kBoundary) + "--\r\n";

feedback::FeedbackReport TextOnly() {
  feedback::FeedbackReport report;
  // The line break and the quotes must arrive unchanged in a part's value, whereas in a file name
  // they are replaced.
  report.message = "The line tool\r\nsnaps \"wrong\".";
  report.email = "user@example.com";
  report.platform = "linux";
  report.width = 1280;
  report.height = 720;
  return report;
}

TEST(BuildFeedbackRequest, BuildsTheMultipartBodyByteForByte) {
  // The explicit lengths keep the bytes from the embedded NUL onwards; built from the bare
  // literal, this string would stop after 8 of its 10 bytes.
  const std::string png("\x89PNG\r\n\x1a\n\0\x01", 10);
  const std::string model("QRVL\0\xff", 6);
  const auto with = [](auto change) {
    feedback::FeedbackReport report = TextOnly();
    change(report);
    return report;
  };
  const std::string text_parts = TextPart("message", "The line tool\r\nsnaps \"wrong\".") +
                                 TextPart("email", "user@example.com") + TextPart("platform", "linux");
  const struct {
    const char* name;
    feedback::FeedbackReport report;
    std::string body;
  } rows[] = {
      {"text only", TextOnly(), text_parts + TextPart("viewport", "1280x720") + kClosing},
      {"empty texts and negative size", with([](auto& r) {
         // Empty texts still produce their parts, with empty values, and the size is printed
         // without clamping: -3 and 0 give "-3x0".
         r.message.clear();
         r.email.clear();
         r.width = -3;
         r.height = 0;
       }),
       TextPart("message", "") + TextPart("email", "") + TextPart("platform", "linux") + TextPart("viewport", "-3x0") +
           kClosing},
      {"screenshot and model", with([&](auto& r) {
         r.screenshot = ToBytes(png);
         r.model = ToBytes(model);
         // The UTF-8 bytes of the accented letters are expected unchanged in the file name.
         r.model_file_name = "House \xc3\xa9t\xc3\xa9.qrvl";
       }),
       text_parts + TextPart("viewport", "1280x720") + FilePart("screenshot", "screenshot.png", "image/png", png) +
           FilePart("model", "House \xc3\xa9t\xc3\xa9.qrvl", "application/octet-stream", model) + kClosing},
      {"model name with quote, backslash and control bytes", with([&](auto& r) {
         r.model = ToBytes(model);
         // A quote would end the quoted file name and a CR or LF would end the header line. Quote,
         // backslash, CR and LF each become one underscore, giving "a_b_c__d", while byte 0x7f
         // stays.
         r.model_file_name = "a\"b\\c\r\nd\x7f.skp";
       }),
       text_parts + TextPart("viewport", "1280x720") +
           FilePart("model", "a_b_c__d\x7f.skp", "application/octet-stream", model) + kClosing},
      {"model without a name", with([&](auto& r) { r.model = ToBytes(model); }),
       text_parts + TextPart("viewport", "1280x720") +
           FilePart("model", "model.skp", "application/octet-stream", model) + kClosing},
      {"name without model bytes", with([](auto& r) { r.model_file_name = "ignored.skp"; }),
       text_parts + TextPart("viewport", "1280x720") + kClosing},
  };
  // The last two rows show that the bytes decide whether there is a model part: bytes without a
  // name go out as "model.skp", a name without bytes adds nothing.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Request request = BuildFeedbackRequest(row.report, "https://example.com/api/feedback", kBoundary);
    EXPECT_EQ(request.url, "https://example.com/api/feedback");
    EXPECT_EQ(request.contentType, "multipart/form-data; boundary=" + std::string(kBoundary));
    EXPECT_EQ(request.timeout, 60000ms);
    EXPECT_EQ(ToText(request.body), row.body);
  }
}

TEST(BuildFeedbackRequest, ServerReceivesTheBodyAndItsBoundary) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/api/feedback", testsupport::LoopbackHttpServer::Answer(201, "{}"));
  feedback::FeedbackReport report = TextOnly();
  // 200,000 bytes make this body far larger than the table's rows, so a post cut short would show
  // in the comparison below.
  report.screenshot = ToBytes(std::string(200000, '\x42'));
  const Request request = BuildFeedbackRequest(report, server.Url("/api/feedback"), kBoundary);
  const PostResult result = CurlPost(request);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, 201);
  const auto received = server.Requests();
  ASSERT_EQ(received.size(), 1u);
  // The server can split the body only if the header names the same boundary that the body uses.
  EXPECT_EQ(received[0].Header("content-type"), "multipart/form-data; boundary=" + std::string(kBoundary));
  EXPECT_EQ(received[0].body, ToText(request.body));
}

}  // namespace
}  // namespace http
