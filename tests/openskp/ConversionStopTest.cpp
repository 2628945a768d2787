// Tests that a run's stop ends opening a large SKP file: the conversion fails with the stopped error soon after the
// stop, wherever it is by then (parsing, planning definitions on the workers or building them on the opening
// thread), and no model comes of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "foundation/parallel/StopToken.h"
#include "model/StopCheck.h"
#include "openskp/ImportSkpFile.h"
#include "writer/LargeModel.h"

namespace openskp {
namespace {

TEST(SkpConversionStop, AStopEndsTheConversionOfManyDefinitions) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("skp_stop_" + std::to_string(::getpid()) + ".skp");
  const skpwriter::Bytes bytes = skpwriter::LargeModelFile(2000, 12);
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

}  // namespace
}  // namespace openskp
