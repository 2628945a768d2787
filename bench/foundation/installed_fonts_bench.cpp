// The scan of the computer's font folders that the first use of the installed-font list pays for, with the number of
// font files it reads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "foundation/fonts/InstalledFonts.h"

namespace {

size_t CountFontFiles(const std::vector<std::filesystem::path>& directories) {
  size_t files = 0;
  for (const std::filesystem::path& directory : directories) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
      const std::string extension = it->path().extension().string();
      if (it->is_regular_file(error) &&
          (extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc")) {
        ++files;
      }
    }
  }
  return files;
}

void BM_LoadInstalledFonts(benchmark::State& state) {
  const std::vector<std::filesystem::path> directories = fonts::FontDirectories();
  size_t faces = 0;
  for (auto _ : state) faces = fonts::LoadInstalledFonts().size();
  state.counters["files"] = double(CountFontFiles(directories));
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_LoadInstalledFonts)->Unit(benchmark::kMillisecond);

}  // namespace
