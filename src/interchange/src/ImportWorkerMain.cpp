// The import worker: limits itself, screens the file's bytes, reads one mesh file through Assimp with the folder-bound
// file access, writes the reply to descriptor 3 and says on descriptor 4 that it is whole. Any way it dies is the
// program's refusal of that file, never the program's end.
#include <assimp/scene.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "detail/FolderFileAccess.h"
#include "detail/ImportReply.h"
#include "detail/MeshFileChecks.h"
#include "detail/MeshFileScreen.h"
#include "detail/MeshSceneRead.h"
#include "interchange/MeshImport.h"

namespace interchange {
namespace {

constexpr int kReplyDescriptor = 3;
// One byte here says the reply is whole, so the program reads it while this process's memory is still given back.
constexpr int kWholeDescriptor = 4;
constexpr std::string_view kAfterReply = " after reply";

std::optional<uint64_t> ParseNumber(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Address space is limited relative to what the worker holds at its start, which a sanitizer's shadow makes huge.
uint64_t CurrentAddressSpace() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void SetLimit(int resource, uint64_t value, uint64_t hard) {
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(hard)};
  (void)setrlimit(resource, &limit);
}

void SetLimit(int resource, uint64_t value) {
  SetLimit(resource, value, value);
}

void ApplyLimits(uint64_t seconds, uint64_t memory) {
  SetLimit(RLIMIT_CORE, 0);
  // At a hard limit equal to the soft one the kernel sends SIGKILL, which reads as a crash; a second of room makes it
  // SIGXCPU, which the program reports as the time limit.
  SetLimit(RLIMIT_CPU, seconds, seconds + 1);
  SetLimit(RLIMIT_FSIZE, detail::kMaxReplyBytes);
  SetLimit(RLIMIT_AS, CurrentAddressSpace() + memory);
}

[[noreturn]] void Fail(std::string_view fault) {
  if (fault == "crash") {
    raise(SIGSEGV);
  } else if (fault == "loop") {
    // Two spinning threads use processor time faster than the clock runs, so the worker's own limit ends it first.
    std::thread second([] {
      for (;;) asm volatile("");
    });
    for (;;) asm volatile("");
  } else if (fault == "hang") {
    for (;;) pause();
  } else if (fault == "await seal") {
    // Ends well only once the program has sealed the reply against changes.
    for (int tries = 0; tries < 1000; ++tries) {
      if ((fcntl(kReplyDescriptor, F_GET_SEALS) & F_SEAL_WRITE) != 0) _exit(0);
      usleep(10000);
    }
  } else if (fault == "allocate") {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (;;) {
      blocks.emplace_back(new char[size_t{64} << 20]);
      std::memset(blocks.back().get(), 1, size_t{64} << 20);
    }
  }
  _exit(2);
}

// Leaves behind a process that holds the reply open for writing, so that it cannot be sealed, and for a second
// shrinks it and writes it back, as a process left by a worker taken over by a hostile file might.
void LeaveReplyRewriter() {
  int ready[2] = {-1, -1};
  if (pipe(ready) != 0) _exit(2);
  if (fork() != 0) {
    char byte = 0;
    close(ready[1]);
    if (read(ready[0], &byte, 1) != 1) _exit(2);
    return;
  }
  close(kWholeDescriptor);
  close(ready[0]);
  const off_t size = lseek(kReplyDescriptor, 0, SEEK_END);
  std::vector<uint8_t> reply(static_cast<size_t>(std::max<off_t>(size, 0)));
  if (pread(kReplyDescriptor, reply.data(), reply.size(), 0) != size) _exit(2);
  void* held = mmap(nullptr, reply.size(), PROT_READ | PROT_WRITE, MAP_SHARED, kReplyDescriptor, 0);
  if (held == MAP_FAILED) _exit(2);
  const char byte = 1;
  if (write(ready[1], &byte, 1) != 1) _exit(2);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (size_t round = 0; std::chrono::steady_clock::now() < end; ++round) {
    if (ftruncate(kReplyDescriptor, static_cast<off_t>(reply.size() * (round % 3) / 4)) != 0) _exit(2);
    if (pwrite(kReplyDescriptor, reply.data(), reply.size(), 0) != size) _exit(2);
  }
  _exit(0);
}

bool WriteAll(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(kReplyDescriptor, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

int Reply(const std::function<void(const detail::ReplySink&)>& write) {
  bool written = true;
  write([&written](std::span<const uint8_t> bytes) { written = written && WriteAll(bytes); });
  return written ? 0 : 3;
}

std::vector<std::string> LeftOut(const detail::FolderFileAccess& access) {
  std::vector<std::string> warnings;
  for (const detail::FolderFileAccess::Refusal& refusal : access.Refused()) {
    warnings.push_back(detail::FolderFileAccess::RefusalSentence(refusal));
  }
  return warnings;
}

// The importer's reason, unless it only quotes a file the access refused: that refusal is the reason then.
std::string ReadFailureReason(const detail::FolderFileAccess& access, const std::string& reason) {
  std::string shown = access.WithoutFolder(reason);
  for (const detail::FolderFileAccess::Refusal& refusal : access.Refused()) {
    if (!refusal.name.empty() && shown.find(refusal.name) != std::string::npos) {
      shown = detail::FolderFileAccess::RefusalSentence(refusal);
      // The reply's sentence is cut into the program's own, which ends it.
      shown.pop_back();
      return shown;
    }
  }
  return shown;
}

// The screen's refusal of the model file; a file that does not open is left to the importer to refuse.
std::optional<std::string> Screen(detail::FolderFileAccess& access, const std::string& path,
                                  std::string_view format_id) {
  Assimp::IOStream* file = access.Open(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::optional<std::string> refusal = detail::ScreenMeshFile(*file, format_id);
  access.Close(file);
  return refusal;
}

// "it needs more memory than an import may use (8 GiB)".
std::string MemoryRefusal(uint64_t limit) {
  constexpr uint64_t kMiB = uint64_t{1} << 20, kGiB = uint64_t{1} << 30;
  const std::string amount =
      limit % kGiB == 0 ? std::to_string(limit / kGiB) + " GiB" : std::to_string(limit / kMiB) + " MiB";
  return "it needs more memory than an import may use (" + amount + ")";
}

}  // namespace

int RunMeshImportWorker(int argc, const char* const* argv) {
  // Ends with the program that started it.
  (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc < 5) return 2;
  const std::optional<uint64_t> seconds = ParseNumber(argv[3]);
  const std::optional<uint64_t> memory = ParseNumber(argv[4]);
  if (!seconds || !memory) return 2;
  ApplyLimits(*seconds, *memory);
  // A fault "after reply" comes once the whole reply is written and said so.
  const std::string_view fault = argc > 5 ? argv[5] : "";
  if (!fault.empty() && !fault.ends_with(kAfterReply) && fault != "out of memory" &&
      fault != "reply rewriter left behind") {
    Fail(fault);
  }

  Assimp::Importer importer;
  auto* access = new detail::FolderFileAccess(argv[1]);
  importer.SetIOHandler(access);  // the importer owns it from here on
  int status = 0;
  try {
    // The way the read ends when the memory limit refuses an allocation, without taking the memory.
    if (fault == "out of memory") throw std::bad_alloc();
    // A file that cannot be resolved is still named to the importer, whose refusal then quotes it.
    const std::string path = access->ModelPath().empty() ? std::string(argv[1]) : access->ModelPath();
    std::optional<std::string> refusal = Screen(*access, path, argv[2]);
    detail::BeforeRead before;
    if (!refusal) before = detail::ScreenBeforeRead(*access, path, argv[2]);
    if (!refusal) refusal = std::move(before.refusal);
    auto scene = refusal ? std::unexpected(*refusal) : detail::ReadMeshScene(importer, path, argv[2]);
    if (scene && std::string_view(argv[2]) == "ply") {
      if (std::optional<std::string> cut = detail::CutShortPly(*access, path)) refusal = std::move(cut);
    }
    status = Reply([&](const detail::ReplySink& sink) {
      if (refusal) {
        detail::WriteFailureReply(detail::ReplyOutcome::kReadFailure, *refusal, sink);
      } else if (!scene) {
        // A file cut short is named so, whatever the importer made of it.
        std::optional<std::string> cut = detail::CutShortFault(*access, path, argv[2]);
        detail::WriteFailureReply(detail::ReplyOutcome::kReadFailure,
                                  cut ? *cut : ReadFailureReason(*access, scene.error()), sink);
      } else {
        std::vector<std::string> warnings = std::move(before.notes);
        if (std::optional<std::string> cut = detail::CutShortNote(*access, path, argv[2])) {
          warnings.push_back(std::move(*cut));
        }
        std::ranges::move(LeftOut(*access), std::back_inserter(warnings));
        detail::WriteSceneReply(**scene, warnings, sink);
      }
    });
  } catch (const std::bad_alloc&) {
    status = Reply([&](const detail::ReplySink& sink) {
      detail::WriteFailureReply(detail::ReplyOutcome::kReadFailure, MemoryRefusal(*memory), sink);
    });
  } catch (const std::exception& error) {
    status = Reply([&](const detail::ReplySink& sink) {
      detail::WriteFailureReply(detail::ReplyOutcome::kFailure, access->WithoutFolder(error.what()), sink);
    });
  }
  if (status == 0 && fault == "reply rewriter left behind") LeaveReplyRewriter();
  if (status == 0) {
    const char whole = 1;
    (void)write(kWholeDescriptor, &whole, 1);
  }
  if (fault.ends_with(kAfterReply)) Fail(fault.substr(0, fault.size() - kAfterReply.size()));
  // The scene's tear-down would only cost time.
  _exit(status);
}

}  // namespace interchange
