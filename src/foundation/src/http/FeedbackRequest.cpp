// Building the multipart/form-data post of one feedback report.
#include "foundation/http/FeedbackRequest.h"

#include <string>

namespace http {
namespace {

// Assembles a feedback report into a multipart body held in one byte vector. Each part opens with
// the boundary line and its field name through `AppendPartStart`; the text and file helpers then
// finish the headers and add the content. `BuildFeedbackRequest` appends the parts in a fixed
// order and closes the body with the final boundary.
void Append(std::vector<uint8_t>& body, std::string_view text) {
  body.insert(body.end(), text.begin(), text.end());
}

// Stops right after the quoted field name, without a line end, so that the caller can either add a
// file name or end the headers.
void AppendPartStart(std::vector<uint8_t>& body, std::string_view boundary, std::string_view field) {
  Append(body, "--");
  Append(body, boundary);
  Append(body, "\r\nContent-Disposition: form-data; name=\"");
  Append(body, field);
  Append(body, "\"");
}

void AppendMultipartText(std::vector<uint8_t>& body, std::string_view boundary, std::string_view field,
                         std::string_view value) {
  AppendPartStart(body, boundary, field);
  Append(body, "\r\n\r\n");
  Append(body, value);
  Append(body, "\r\n");
}

// Quotes, backslashes and control bytes would end or bend the quoted file name; they become underscores.
std::string ModelPartFileName(std::string_view name) {
  // For example, `a"b.skp` becomes `a_b.skp`. Bytes of 0x80 and above pass unchanged, which keeps
  // UTF-8 names whole.
  std::string safe(name);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\' || byte < 0x20) c = '_';
  }
  return safe.empty() ? "model.skp" : safe;
}

}  // namespace

// The file name and content type are written as given, so a name from outside must go through
// `ModelPartFileName` first.
void AppendMultipartFile(std::vector<uint8_t>& body, std::string_view boundary, std::string_view field,
                         std::string_view file_name, std::string_view content_type, std::span<const uint8_t> bytes) {
  AppendPartStart(body, boundary, field);
  Append(body, "; filename=\"");
  Append(body, file_name);
  Append(body, "\"\r\nContent-Type: ");
  Append(body, content_type);
  Append(body, "\r\n\r\n");
  body.insert(body.end(), bytes.begin(), bytes.end());
  Append(body, "\r\n");
}

Request BuildFeedbackRequest(const feedback::FeedbackReport& report, std::string_view url, std::string_view boundary) {
  Request request;
  request.url = std::string(url);
  // The header must name the same boundary that the parts use, without their leading dashes. The
  // boundary must not occur as a delimiter line inside a value, or the reader would end that part
  // early.
  request.contentType = "multipart/form-data; boundary=" + std::string(boundary);
  std::vector<uint8_t>& body = request.body;
  AppendMultipartText(body, boundary, "message", report.message);
  AppendMultipartText(body, boundary, "email", report.email);
  AppendMultipartText(body, boundary, "platform", report.platform);
  AppendMultipartText(body, boundary, "viewport", std::to_string(report.width) + "x" + std::to_string(report.height));
  // An empty screenshot or model leaves its part out, whereas the text fields are sent even when
  // empty.
  if (!report.screenshot.empty()) {
    AppendMultipartFile(body, boundary, "screenshot", "screenshot.png", "image/png", report.screenshot);
  }
  if (!report.model.empty()) {
    AppendMultipartFile(body, boundary, "model", ModelPartFileName(report.model_file_name), "application/octet-stream",
                        report.model);
  }
  // The two dashes after the boundary mark the end of the whole body.
  Append(body, "--");
  Append(body, boundary);
  Append(body, "--\r\n");
  return request;
}

}  // namespace http
