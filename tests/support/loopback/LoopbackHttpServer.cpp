// The scripted loopback HTTP server: accepting, reading requests, sending scripted answers in steps.
#include "loopback/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

// Accepts connections on one thread and gives each its own thread, which reads a single request,
// records it and plays back the script for its target. The mutex guards the scripts, the recorded
// requests and the stop flag; the condition variable wakes both tests in WaitForRequests and
// delayed steps in Pause. The accept and read loops poll in slices of 10 ms, so they notice the
// stop flag soon. A script has to be set with Serve before its request has been read, or the
// answer is a 404.
constexpr int kPollMs = 10;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Prints the reason from errno, so it must be called straight after the failing call.
[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::abort();
}

ReceivedRequest ParseHead(std::string_view head) {
  ReceivedRequest request;
  size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const size_t first_space = request_line.find(' ');
  const size_t second_space = request_line.find(' ', first_space + 1);
  request.method = std::string(request_line.substr(0, first_space));
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1 = 6
  // characters from 4 on.
  request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  while (line_end != std::string_view::npos && line_end + 2 < head.size()) {
    const size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    // The head comes without its closing blank line, so the last header has no line end:
    // `line_end` is then npos, substr stops at the end of the text, and the loop ends.
    const std::string_view line = head.substr(start, line_end - start);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(Lower(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
  }
  return request;
}

}  // namespace

std::string ReceivedRequest::Header(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const auto& [key, value] : headers) {
    if (key == wanted) return value;
  }
  return {};
}

// Tells a header that is missing from one sent with an empty value; Header returns an empty string
// for both.
bool ReceivedRequest::HasHeader(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const auto& header : headers) {
    if (header.first == wanted) return true;
  }
  return false;
}

LoopbackHttpServer::LoopbackHttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) Fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
  address.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  if (::listen(listen_fd_, 64) != 0) Fail("listen");
  socklen_t length = sizeof address;
  if (::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) Fail("getsockname");
  port_ = ntohs(address.sin_port);
  // Started last, as the thread reads `listen_fd_` without a lock. It also needs the mutex, which
  // is declared after `acceptor_` and so would not exist yet in an initializer list.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    // Setting the flag under the lock keeps Pause from missing the wake-up between its check and
    // its sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The acceptor polls the listening socket, so it has to end before that is closed.
  acceptor_.join();
  ::close(listen_fd_);
  // No connection thread starts after the acceptor ended, so the list is stable.
  for (std::thread& connection : connections_) connection.join();
}

// Replaces an earlier script for the same target. Answers under way go on with their own copy.
void LoopbackHttpServer::Serve(std::string target, Script script) {
  std::lock_guard lock(mutex_);
  scripts_[std::move(target)] = std::move(script);
}

LoopbackHttpServer::Script LoopbackHttpServer::Answer(int status, std::string_view body,
                                                      const std::vector<std::string>& extra_headers) {
  // Each connection carries one request, hence "Connection: close". The extra lines come without
  // line ends and are added to these headers, not put in their place.
  std::string bytes = "HTTP/1.1 " + std::to_string(status) +
                      " Scripted\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  for (const std::string& line : extra_headers) bytes += line + "\r\n";
  bytes += "\r\n";
  bytes += body;
  return {{std::chrono::milliseconds(0), std::move(bytes)}};
}

std::string LoopbackHttpServer::Url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<ReceivedRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Counts all requests since the server started, so a test waiting for one more must ask for the
  // old count plus one.
  return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

bool LoopbackHttpServer::Pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's last value, which is true only when stopping, so a delay that
  // ran its course gives true here.
  return !changed_.wait_for(lock, delay, [this] { return stopping_; });
}

void LoopbackHttpServer::AcceptLoop() {
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd entry{listen_fd_, POLLIN, 0};
    // A timeout and an error both lead back to the stop check.
    if (::poll(&entry, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // A finished thread stays in the list until the destructor joins it.
    connections_.emplace_back([this, fd] { HandleConnection(fd); });
  }
}

void LoopbackHttpServer::HandleConnection(int fd) {
  std::string received;
  char buffer[16384];
  // Reads more bytes; false when the peer is gone or the server stops.
  auto read_more = [&] {
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
      }
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, kPollMs) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received.append(buffer, static_cast<size_t>(n));
      return true;
    }
  };

  size_t head_end = std::string::npos;
  // Searches all the bytes again after each read, since the blank line may be split between two
  // reads.
  while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
    if (!read_more()) {
      ::close(fd);
      return;
    }
  }
  ReceivedRequest request = ParseHead(std::string_view(received).substr(0, head_end));
  const std::string length_text = request.Header("content-length");
  const size_t body_length = length_text.empty() ? 0 : std::strtoull(length_text.c_str(), nullptr, 10);
  // The first reads may already have brought part of the body. If the peer ends early, the request
  // is still recorded and answered with the shorter body.
  while (received.size() < head_end + 4 + body_length) {
    if (!read_more()) break;
  }
  request.body = received.substr(head_end + 4, body_length);

  Script script;
  {
    // The lookup reads `request.target`, so it must come before the move. Recording before sending
    // means that a client holding its answer can rely on Requests containing its request.
    std::lock_guard lock(mutex_);
    const auto found = scripts_.find(request.target);
    script = found != scripts_.end() ? found->second : Answer(404, "not found");
    requests_.push_back(std::move(request));
  }
  changed_.notify_all();

  for (const Step& step : script) {
    if (step.delay.count() > 0 && !Pause(step.delay)) break;
    size_t sent = 0;
    while (sent < step.bytes.size()) {
      // MSG_NOSIGNAL turns a vanished client into an error; otherwise SIGPIPE could end the test
      // process. One call may take only part of the bytes, so `sent` marks where the next one
      // starts.
      const ssize_t n = ::send(fd, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (sent < step.bytes.size()) break;
  }
  // Half-close and let the client read everything before the socket goes away.
  ::shutdown(fd, SHUT_WR);
  pollfd entry{fd, POLLIN, 0};
  // At most 50 rounds of 10 ms, so a silent client holds the thread for about half a second.
  // Closing with unread input could reset the connection and lose the end of the answer.
  for (int waited = 0; waited < 500 && ::poll(&entry, 1, kPollMs) >= 0; waited += kPollMs) {
    if ((entry.revents & POLLIN) != 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
  }
  ::close(fd);
}

}  // namespace testsupport
