// Where the material library's items come from: an online service over HTTP or a folder on disk. Both answer a
// request later, in batches polled once a frame on the application thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace http {
class Fetcher;
}

namespace materiallibrary {

// The largest item a source hands out, 33 MiB: a material file with its largest image and some room.
inline constexpr uint64_t kMaxItemBytes = 34'603'008;

struct LibraryResult {
  uint64_t id = 0;
  std::expected<std::vector<uint8_t>, std::string> outcome;  // the item's bytes, or why there are none
};

class LibrarySource {
 public:
  virtual ~LibrarySource() = default;
  // Asks for an item by its name relative to the library ("index.json", id + "/thumbnail.jpg",
  // id + "/material.qvmat"); the id, never 0, of the one result that a later TakeCompleted hands out.
  virtual uint64_t Request(std::string item) = 0;
  // The results finished since the last call.
  [[nodiscard]] virtual std::vector<LibraryResult> TakeCompleted() = 0;
};

// GETs base URL + "/" + item (trailing "/" of the base dropped); only status 200 gives the body.
[[nodiscard]] std::unique_ptr<LibrarySource> MakeHttpLibrarySource(std::unique_ptr<http::Fetcher> fetcher,
                                                                   std::string base_url);
// Reads folder / item on the calling thread, inside Request. Only regular files of 1 to kMaxItemBytes bytes are
// read, without blocking on a pipe; anything else answers "The library has no " + item.
[[nodiscard]] std::unique_ptr<LibrarySource> MakeFolderLibrarySource(std::filesystem::path folder);
// An address beginning with "http://" or "https://" (in that case) is fetched by a worker fetcher; any other
// location is a folder.
[[nodiscard]] std::unique_ptr<LibrarySource> MakeLibrarySource(std::string location);

}  // namespace materiallibrary
