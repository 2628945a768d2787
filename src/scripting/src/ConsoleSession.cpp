// The script console's queue of inputs, their runs, and the bounded transcript it publishes.
#include "scripting/ConsoleSession.h"

#include <utility>

namespace scripting {
namespace {

bool IsBlank(std::string_view text, std::string_view blanks) {
  return text.find_first_not_of(blanks) == std::string_view::npos;
}

// Keeps whole lines from the end within the limit: the cut falls after the first line break of the last `limit`
// bytes, so a last line of the limit or longer leaves nothing.
std::string KeepTail(std::string text) {
  if (text.size() <= kTranscriptLimit) return text;
  const size_t window = text.size() - kTranscriptLimit;
  const size_t line_break = text.find('\n', window);
  if (line_break == std::string::npos || line_break + 1 >= text.size()) return {};
  return text.substr(line_break + 1);
}

}  // namespace

ConsoleSession::ConsoleSession(Runtime& runtime)
    : runtime_(&runtime), transcript_(std::make_shared<const std::string>()) {}

void ConsoleSession::Publish(std::string text) {
  transcript_ = std::make_shared<const std::string>(std::move(text));
  ++revision_;
}

void ConsoleSession::AppendTranscript(std::string_view text) {
  if (text.empty()) return;
  std::string next = *transcript_;
  next.append(text);
  if (!next.ends_with('\n')) next.push_back('\n');
  Publish(KeepTail(std::move(next)));
}

void ConsoleSession::SubmitLine(std::string_view line) {
  AppendTranscript(std::string(pending_.empty() ? "> " : "... ").append(line));
  if (!IsBlank(line, " \t")) {
    pending_.append(line);
    if (runtime_->IsConsoleInputComplete(pending_)) {
      queue_.push_back(std::exchange(pending_, {}));
    } else {
      pending_.push_back('\n');
    }
    return;
  }
  if (pending_.empty()) return;
  // A blank line ends an unfinished input: it runs as it stands, without its last line break.
  pending_.pop_back();
  queue_.push_back(std::exchange(pending_, {}));
}

void ConsoleSession::SubmitBlock(std::string_view text) {
  const size_t last = text.find_last_not_of(" \t\n");
  if (last == std::string_view::npos) return;
  const size_t cut = text.find('\n', last);
  if (cut != std::string_view::npos) text = text.substr(0, cut);
  pending_.clear();
  std::string echo;
  std::string_view rest = text;
  for (bool first = true;; first = false) {
    const size_t line_break = rest.find('\n');
    echo.append(first ? "> " : "... ").append(rest.substr(0, line_break)).push_back('\n');
    if (line_break == std::string_view::npos) break;
    rest.remove_prefix(line_break + 1);
  }
  AppendTranscript(echo);
  queue_.emplace_back(text);
}

void ConsoleSession::RunPending(document::TaskHost& host, const RunOptions& options) {
  while (!queue_.empty()) {
    const std::string input = std::move(queue_.front());
    queue_.pop_front();
    // The result is in the output text, error included.
    (void)runtime_->RunConsole(host, input, options, DocumentAccess::kEdit);
    AppendTranscript(runtime_->Output());
  }
}

RunResult ConsoleSession::RunFile(document::TaskHost& host, const std::filesystem::path& path,
                                  const RunOptions& options) {
  AppendTranscript("// Running " + path.string());
  RunResult result = runtime_->RunFile(host, path, options);
  AppendTranscript(runtime_->Output());
  return result;
}

void ConsoleSession::Clear() {
  pending_.clear();
  if (!transcript_->empty()) Publish({});
}

}  // namespace scripting
