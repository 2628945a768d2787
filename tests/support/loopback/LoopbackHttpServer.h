// A scripted HTTP server on 127.0.0.1 for tests: each target answers with raw bytes sent in timed steps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct ReceivedRequest {
  std::string method;
  // The request target as sent: path and query.
  std::string target;
  // Names lower-cased, in the order received.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of the header, or empty.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

class LoopbackHttpServer {
 public:
  struct Step {
    // Waited before the bytes are sent.
    std::chrono::milliseconds delay{0};
    std::string bytes;
  };
  using Script = std::vector<Step>;

  // Listens on an ephemeral port at once; aborts the test process when it cannot.
  LoopbackHttpServer();
  // Stops at once, also in the middle of delayed answers.
  ~LoopbackHttpServer();

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Answers requests for `target` (path and query) with the script; unknown targets get a 404.
  void Serve(std::string target, Script script);
  // A whole answer in one step: status line, Content-Length, the extra header lines, the body.
  static Script Answer(int status, std::string_view body, const std::vector<std::string>& extra_headers = {});

  uint16_t Port() const { return port_; }
  std::string Url(std::string_view target) const;
  std::vector<ReceivedRequest> Requests() const;
  // True once `count` requests have arrived, false when `limit` passes first.
  bool WaitForRequests(size_t count, std::chrono::milliseconds limit) const;

 private:
  void AcceptLoop();
  void HandleConnection(int fd);
  // Waits `delay` unless the server stops first; true when it may go on.
  bool Pause(std::chrono::milliseconds delay);

  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, Script, std::less<>> scripts_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::thread> connections_;
};

}  // namespace testsupport
