// The script console's session: typed lines become complete inputs, inputs wait in a queue until the application
// thread runs them in the runtime's console engine, and the transcript the console window shows is published as an
// immutable snapshot with a revision number.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "application/document/TaskHost.h"
#include "scripting/RunOptions.h"
#include "scripting/Runtime.h"

namespace scripting {

// The transcript never grows beyond this; older whole lines go first.
inline constexpr size_t kTranscriptLimit = 262144;

class ConsoleSession {
 public:
  explicit ConsoleSession(Runtime& runtime);

  // Echoes the line, then extends the unfinished input or queues the input it completes.
  void SubmitLine(std::string_view line);
  // Echoes the block and queues it as one input, dropping an unfinished one.
  void SubmitBlock(std::string_view text);
  // Runs every queued input in order, each as an edit of the document, and appends what it printed.
  void RunPending(document::TaskHost& host, const RunOptions& options);
  RunResult RunFile(document::TaskHost& host, const std::filesystem::path& path, const RunOptions& options);
  // Empties the transcript and the unfinished input; queued inputs stay.
  void Clear();
  void AppendTranscript(std::string_view text);

  std::shared_ptr<const std::string> Transcript() const { return transcript_; }
  uint64_t Revision() const { return revision_; }
  bool HasContinuation() const { return !pending_.empty(); }
  bool HasQueuedInput() const { return !queue_.empty(); }

 private:
  void Publish(std::string text);

  Runtime* runtime_;
  std::shared_ptr<const std::string> transcript_;
  uint64_t revision_ = 0;
  std::string pending_;
  std::deque<std::string> queue_;
};

}  // namespace scripting
