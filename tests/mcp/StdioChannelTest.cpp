#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "mcp/StdioChannel.h"

namespace {

using mcp::StdioChannel;
using OutputState = StdioChannel::OutputState;

// Two connected stream sockets, as a client process hands its child; closed at the end unless released.
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds.data()), 0); }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int Release(size_t end) { return std::exchange(fds[end], -1); }
  std::array<int, 2> fds{-1, -1};
};

std::string ReadAll(int fd) {
  std::string text;
  std::array<char, 4096> buffer;
  for (ssize_t count; (count = read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), count);
  return text;
}

TEST(StdioChannel, RefusesInputThatIsNoPipe) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int null_fd = open("/dev/null", O_RDONLY);
  for (int fd : {fileno(file), null_fd}) {
    const int output_fd = dup(null_fd);
    const auto channel = StdioChannel::Open(fd, output_fd);
    ASSERT_FALSE(channel);
    EXPECT_EQ(channel.error(), "MCP input must be a pipe");
    close(output_fd);
  }
  close(null_fd);
  std::fclose(file);
}

TEST(StdioChannel, DrainsWaitingInputInBoundedReads) {
  SocketPair input;
  SocketPair output;
  auto channel = StdioChannel::Open(input.fds[0], output.Release(0));
  ASSERT_TRUE(channel) << channel.error();
  const std::string sent(20000, 'x');
  ASSERT_EQ(write(input.fds[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));

  std::vector<size_t> reads;
  std::string received;
  const auto receive = [&](std::string_view bytes) {
    reads.push_back(bytes.size());
    received += bytes;
  };
  channel->ReadAvailable(receive);
  EXPECT_EQ(reads, (std::vector<size_t>{8192, 8192, 3616}));
  EXPECT_EQ(received, sent);
  // Nothing waiting: the read returns at once and input stays open.
  channel->ReadAvailable(receive);
  EXPECT_EQ(reads.size(), 3u);
  EXPECT_FALSE(channel->InputClosed());

  // What waits when the client closes its end is still read, then input closes.
  ASSERT_EQ(write(input.fds[1], "tail", 4), 4);
  close(input.Release(1));
  channel->ReadAvailable(receive);
  EXPECT_TRUE(received.ends_with("tail"));
  EXPECT_TRUE(channel->InputClosed());
}

TEST(StdioChannel, QueuesOutputTheClientDoesNotTakeYet) {
  SocketPair input;
  SocketPair output;
  auto channel = StdioChannel::Open(input.fds[0], output.Release(0));
  ASSERT_TRUE(channel);
  // Far more than the socket buffers hold: the flush returns instead of blocking.
  const std::string line(8 << 20, 'a');
  channel->Write(line);
  EXPECT_EQ(channel->Flush(), OutputState::kOpen);
  EXPECT_GT(channel->Unwritten(), 0u);
  EXPECT_LT(channel->Unwritten(), line.size());

  // The client reads everything as the flushes go on.
  const int reader = output.Release(1);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);
  std::string received;
  std::array<char, 65536> buffer;
  while (received.size() < line.size()) {
    channel->Flush();
    const ssize_t count = read(reader, buffer.data(), buffer.size());
    if (count > 0) received.append(buffer.data(), count);
  }
  EXPECT_EQ(received, line);
  EXPECT_EQ(channel->Unwritten(), 0u);
  close(reader);
}

TEST(StdioChannel, ClosesOutputWhenTheClientIsGone) {
  SocketPair input;
  {
    SocketPair output;
    auto channel = StdioChannel::Open(input.fds[0], output.Release(0));
    ASSERT_TRUE(channel);
    close(output.Release(1));
    channel->Write("{}\n");
    EXPECT_EQ(channel->Flush(), OutputState::kClosed);
    channel->Write("more\n");
    EXPECT_EQ(channel->Unwritten(), 0u);
  }
  {
    SocketPair output;
    auto channel = StdioChannel::Open(input.fds[0], output.Release(0), 1000);
    ASSERT_TRUE(channel);
    channel->Write(std::string(600, 'a'));
    channel->Write(std::string(600, 'b'));
    // Queued without a flush: past the bound the client counts as gone and the queue is dropped.
    EXPECT_EQ(channel->Output(), OutputState::kClosedUnread);
    EXPECT_EQ(channel->Unwritten(), 0u);
    EXPECT_EQ(ReadAll(output.fds[1]), "");
  }
}

TEST(StdioChannel, IsolatesTheProtocolStream) {
  std::array<int, 2> protocol{};
  std::array<int, 2> errors{};
  ASSERT_EQ(pipe(protocol.data()), 0);
  ASSERT_EQ(pipe(errors.data()), 0);
  // The descriptor standing for standard output: after isolation it reaches the error pipe, and only the private
  // duplicate reaches the protocol pipe.
  const int standard_output = dup(protocol[1]);
  close(protocol[1]);
  const auto private_fd = mcp::IsolateProtocolOutput(standard_output, errors[1]);
  ASSERT_TRUE(private_fd) << private_fd.error();
  EXPECT_EQ(fcntl(*private_fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ASSERT_EQ(write(standard_output, "log\n", 4), 4);
  ASSERT_EQ(write(*private_fd, "{}\n", 3), 3);
  for (int fd : {standard_output, *private_fd, errors[1]}) close(fd);
  EXPECT_EQ(ReadAll(protocol[0]), "{}\n");
  EXPECT_EQ(ReadAll(errors[0]), "log\n");
  close(protocol[0]);
  close(errors[0]);

  EXPECT_EQ(mcp::IsolateProtocolOutput(-1, 2).error(), "could not isolate the MCP protocol stream");
}

}  // namespace
