// Choosing the material library's source: an online service or a folder on disk.
#include "interchange/materiallibrary/LibrarySource.h"

#include "foundation/http/Fetcher.h"

namespace materiallibrary {

std::unique_ptr<LibrarySource> MakeLibrarySource(std::string location) {
  if (location.starts_with("http://") || location.starts_with("https://")) {
    return MakeHttpLibrarySource(http::MakeWorkerFetcher(), std::move(location));
  }
  return MakeFolderLibrarySource(std::move(location));
}

}  // namespace materiallibrary
