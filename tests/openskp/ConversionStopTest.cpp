// Tests that a run's stop ends opening a large SKP file: the conversion fails with the stopped error soon after the
// stop, wherever it is by then (parsing, planning definitions on the workers or building them on the opening
// thread), and no model comes of it; and that the record parse itself ends at the stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "container/detail/ParseSkp.h"
#include "foundation/parallel/StopToken.h"
#include "model/StopCheck.h"
#include "openskp/ImportSkpFile.h"
#include "writer/LargeModel.h"

namespace openskp {
namespace {

TEST(SkpConversionStop, AStopEndsTheConversionOfManyDefinitions) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("skp_stop_" + std::to_string(::getpid()) + ".skp");
  const skpwriter::Bytes bytes = skpwriter::LargeModelFile(3000, 12);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  parallel::StopToken token;
  std::chrono::steady_clock::time_point stopped_at;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stopped_at = std::chrono::steady_clock::now();
    token.Stop(parallel::StopCause::kRequested);
  });
  std::optional<std::expected<interchange::ImportedModel, interchange::ImportError>> imported;
  {
    const parallel::StopScope scope(&token);
    imported = ImportSkpFile(path);
  }
  const auto ended = std::chrono::steady_clock::now();
  stopper.join();
  std::filesystem::remove(path);
  ASSERT_FALSE(imported->has_value()) << "the file opened before its stop: give it more definitions";
  EXPECT_TRUE(imported->error().message.ends_with(model::StoppedError().message)) << imported->error().message;
  // A loaded machine under the sanitizers may hold a thread back for a while; the stop itself is seen at once.
  EXPECT_LT(ended - stopped_at, std::chrono::seconds(1));
}

TEST(SkpConversionStop, AStopEndsTheRecordParseOnTheThreadThatParses) {
  const skpwriter::Bytes bytes = skpwriter::LargeModelFile(500, 12);
  parallel::StopToken token;
  std::atomic<size_t> walked{0};
  std::atomic<size_t> records{0};
  const ParseOptions options{.progress_callback = [&](ParseStage stage, size_t done, size_t total) {
    if (stage != ParseStage::tlv_walk) return;
    records = total;
    walked = done;
  }};
  std::chrono::steady_clock::time_point stopped_at;
  std::chrono::steady_clock::time_point ended;
  // The parse runs on a thread of its own, as an import's does, carrying the token of the thread that made it.
  std::thread parser([&] {
    const parallel::StopScope scope(&token);
    RawParsed parsed;
    parse_skp(parsed, bytes, options);
    ended = std::chrono::steady_clock::now();
  });
  // Stops once the walk is under way.
  const auto waiting_since = std::chrono::steady_clock::now();
  while (walked == 0 && std::chrono::steady_clock::now() - waiting_since < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  stopped_at = std::chrono::steady_clock::now();
  token.Stop(parallel::StopCause::kRequested);
  parser.join();
  EXPECT_LT(walked.load(), records.load()) << "the walk ended before its stop: give the file more definitions";
  EXPECT_LT(ended - stopped_at, std::chrono::seconds(1));
  EXPECT_TRUE(token.SeenAwayFromOwner());
}

}  // namespace
}  // namespace openskp
