// Benchmarks of PNG encoding, decoding and GIF encoding at the window's first size, 960 x 640.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/image/GifEncoder.h"
#include "foundation/image/ImageDecode.h"
#include "foundation/image/ImagePixels.h"
#include "foundation/image/PngEncode.h"

namespace {

// Each benchmark prepares its input before the timed loop, so that only the image call inside it
// is measured. The input comes from Frame, which paints a synthetic RGBA picture in memory, and
// the codec results go to DoNotOptimize so that the compiler cannot drop the work. The GIF
// benchmark alone is run with an argument, the number of distinct frames.
constexpr int32_t kWidth = 960;
constexpr int32_t kHeight = 640;

// A rendered-looking frame: smooth shading, flat areas and a little noise, moved by `phase`.
image::ImageBitmap Frame(int phase) {
  // Seeding with the phase makes the noise repeatable: the same phase gives the same pixels in
  // every run.
  std::mt19937 random(static_cast<uint32_t>(phase));
  image::ImageBitmap bitmap{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4)};
  uint8_t* p = bitmap.pixels.data();
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool sky = y < kHeight / 3;
      const bool box = std::abs(x - kWidth / 2 - phase * 4) < 150 && y > kHeight / 2;
      // The largest sum is 959 + 639 = 1598, which gives 1598 * 200 / 1600 = 199, so the shade
      // fits a byte.
      const auto shade = static_cast<uint8_t>((x + y) * 200 / (kWidth + kHeight));
      *p++ = sky ? 140 : box ? static_cast<uint8_t>(180 + (random() & 7)) : shade;
      *p++ = sky ? 180 : box ? 120 : shade;
      *p++ = sky ? static_cast<uint8_t>(230 - y / 4) : box ? 60 : static_cast<uint8_t>(shade / 2);
      *p++ = 255;
    }
  }
  return bitmap;
}

void BM_EncodePng(benchmark::State& state) {
  const image::ImageBitmap frame = Frame(0);
  for (auto _ : state) benchmark::DoNotOptimize(image::EncodePng(frame));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.pixels.size()));
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  const auto png = image::EncodePng(Frame(0));
  for (auto _ : state) benchmark::DoNotOptimize(image::DecodeRgba8(*png));
  // The rate counts unpacked RGBA bytes, 960 * 640 * 4 = 2,457,600 an iteration, not the size of
  // the PNG.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_DownscaleTo256(benchmark::State& state) {
  const image::ImageBitmap frame = Frame(0);
  for (auto _ : state) benchmark::DoNotOptimize(image::DownscaleToFit(frame, 256));
}
BENCHMARK(BM_DownscaleTo256)->Unit(benchmark::kMicrosecond);

// Encodes state.range(0) distinct frames, each followed by an identical one that merges into it.
void BM_GifEncode(benchmark::State& state) {
  std::vector<image::ImageBitmap> frames;
  for (int i = 0; i < state.range(0); ++i) frames.push_back(Frame(i));
  for (auto _ : state) {
    // A new encoder for each iteration keeps frames of the last one out of this GIF.
    image::GifEncoder encoder(kWidth, kHeight);
    for (const auto& frame : frames) {
      benchmark::DoNotOptimize(encoder.AddFrame(frame.pixels, 4));
      benchmark::DoNotOptimize(encoder.AddFrame(frame.pixels, 4));
    }
    benchmark::DoNotOptimize(encoder.Finish());
  }
  // Only distinct frames count: with an argument of 10 an iteration makes 20 AddFrame calls but
  // adds 10 to the rate.
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GifEncode)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
