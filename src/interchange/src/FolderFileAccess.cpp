// The importer's file access: regular files inside the model's folder only, each read bounded by its size.
#include "detail/FolderFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace interchange::detail {
namespace {

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

class FolderFileStream : public Assimp::IOStream {
 public:
  FolderFileStream(int descriptor, size_t size) : descriptor_(descriptor), size_(size) {}
  ~FolderFileStream() override { close(descriptor_); }
  FolderFileStream(const FolderFileStream&) = delete;
  FolderFileStream& operator=(const FolderFileStream&) = delete;

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (size == 0 || count == 0 || buffer == nullptr) return 0;
    count = std::min(count, (size_ - position_) / size);
    size_t done = 0;
    const size_t wanted = count * size;
    while (done < wanted) {
      const ssize_t got = pread(descriptor_, static_cast<char*>(buffer) + done,
                                std::min<size_t>(wanted - done, INT_MAX), static_cast<off_t>(position_ + done));
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    position_ += done;
    return done / size;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    size_t base = 0;
    if (origin == aiOrigin_CUR) base = position_;
    if (origin == aiOrigin_END) base = size_;
    if (origin == aiOrigin_END ? offset > size_ : offset > size_ - base) return aiReturn_FAILURE;
    position_ = origin == aiOrigin_END ? size_ - offset : base + offset;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return position_; }
  size_t FileSize() const override { return size_; }
  void Flush() override {}

 private:
  int descriptor_;
  size_t size_;
  size_t position_ = 0;
};

// Whether a file name goes on at `at`, so that what comes before it is no whole folder name.
bool ContinuesName(std::string_view text, size_t at) {
  if (at >= text.size()) return false;
  const auto c = static_cast<unsigned char>(text[at]);
  // A full stop may end the sentence instead.
  if (c == '.') return ContinuesName(text, at + 1);
  return c >= 0x80 || std::isalnum(c) != 0 || c == '_' || c == '-';
}

bool IsRegularFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) <= kMaxImportFileBytes;
}

}  // namespace

FolderFileAccess::FolderFileAccess(const std::filesystem::path& model) {
  const std::string resolved = RealPath(model.string());
  const size_t slash = resolved.rfind('/');
  if (slash == std::string::npos) return;
  folder_ = resolved.substr(0, slash);
  model_ = resolved;
}

std::string FolderFileAccess::Resolve(const std::string& name) const {
  if (model_.empty() || name.empty()) return {};
  // The importer joins the folder of the path it was given with what the file names; an absolute name of its own
  // stays below the folder too, as does anything relative.
  std::string joined = name;
  if (!name.starts_with(folder_ + "/")) joined = folder_ + "/" + name;
  const std::string resolved = RealPath(joined);
  if (!resolved.starts_with(folder_ + "/")) return {};
  struct stat status {};
  if (stat(resolved.c_str(), &status) != 0 || !IsRegularFile(status)) return {};
  return resolved;
}

// Only names that lead to something are remembered: the importer also tries files that may not exist.
void FolderFileAccess::Refuse(const std::string& name) {
  const std::string joined = name.starts_with(folder_ + "/") ? name : folder_ + "/" + name;
  const std::string resolved = RealPath(joined);
  if (model_.empty() || resolved.empty()) return;
  // The importer tries other spellings of a name it could not open; the first is the one the file holds.
  if (std::ranges::find(refused_paths_, resolved) != refused_paths_.end()) return;
  refused_paths_.push_back(resolved);
  refused_.push_back({WithoutFolder(name), resolved != folder_ && !resolved.starts_with(folder_ + "/")});
}

std::string FolderFileAccess::RefusalSentence(const Refusal& refusal) {
  return "'" + refusal.name + "' " +
         (refusal.outside ? "lies outside the model's folder" : "is not a regular file in the model's folder") +
         " and was not read.";
}

std::string FolderFileAccess::WithoutFolder(std::string text) const {
  if (folder_.empty()) return text;
  const std::string prefix = folder_ + "/";
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
    text.erase(at, prefix.size());
  for (size_t at = text.find(folder_); at != std::string::npos; at = text.find(folder_, at + 1)) {
    if (!ContinuesName(text, at + folder_.size())) text.replace(at, folder_.size(), ".");
  }
  return text;
}

bool FolderFileAccess::Exists(const char* file) const {
  return file != nullptr && !Resolve(file).empty();
}

Assimp::IOStream* FolderFileAccess::Open(const char* file, const char* mode) {
  if (file == nullptr) return nullptr;
  const std::string name(file);
  const std::string resolved =
      mode != nullptr && mode[0] == 'r' && std::string_view(mode).find_first_of("+wa") == std::string_view::npos
          ? Resolve(name)
          : std::string();
  // Without blocking, so that a FIFO put in place after the check cannot stall the open; not following a link put in
  // place of the resolved name either.
  const int descriptor =
      resolved.empty() ? -1 : open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  struct stat status {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0 || !IsRegularFile(status)) {
    if (descriptor >= 0) close(descriptor);
    Refuse(name);
    return nullptr;
  }
  opened_.push_back(resolved);
  return new FolderFileStream(descriptor, static_cast<size_t>(status.st_size));
}

void FolderFileAccess::Close(Assimp::IOStream* stream) {
  delete stream;
}

}  // namespace interchange::detail
