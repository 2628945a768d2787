// A library in a folder: index.json beside one sub-folder per material id.
#include <fmt/format.h>

#include <utility>

#include "foundation/files/RegularFile.h"
#include "interchange/materiallibrary/LibrarySource.h"

namespace materiallibrary {
namespace {

class FolderLibrarySource final : public LibrarySource {
 public:
  explicit FolderLibrarySource(std::filesystem::path folder) : folder_(std::move(folder)) {}

  uint64_t Request(std::string item) override {
    const uint64_t id = ++last_id_;
    // A pipe, a device or a folder under the item's name, a file past the cap or one that changes while it is read
    // counts as missing: the frame never waits and no partial bytes pass for the item.
    auto bytes = files::ReadRegularFile(folder_ / item, kMaxItemBytes);
    if (bytes) {
      finished_.push_back({id, std::move(*bytes)});
    } else {
      finished_.push_back({id, std::unexpected(fmt::format("The library has no {}", item))});
    }
    return id;
  }

  std::vector<LibraryResult> TakeCompleted() override { return std::exchange(finished_, {}); }

 private:
  std::filesystem::path folder_;
  uint64_t last_id_ = 0;
  std::vector<LibraryResult> finished_;
};

}  // namespace

std::unique_ptr<LibrarySource> MakeFolderLibrarySource(std::filesystem::path folder) {
  return std::make_unique<FolderLibrarySource>(std::move(folder));
}

}  // namespace materiallibrary
