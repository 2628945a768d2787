// Speed of zip extraction: an archive of many small files, and one large deflated file; plus writing.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/zip/Crc32.h"
#include "foundation/zip/ReadArchive.h"
#include "foundation/zip/WriteArchive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Times reading and writing zip archives held in memory, with generated content and no disk
// access. The small-file benchmarks share SmallEntries, one reading the archive made from it and
// the other writing it. The large-file benchmark needs deflated data, which DeflatedArchive makes
// with zlib and patches into an archive from WriteArchive. All input is built before the timed
// loops and comes from fixed seeds, so runs are comparable.
constexpr zip::Limits kLimits{100000, uint64_t{1} << 30};

// Text-like content that compresses about as well as a material description or a script.
Bytes SampleContent(size_t size, uint32_t seed) {
  static constexpr std::string_view kWords[] = {"face ", "edge ", "vertex ", "material ", "layer ", "0.125 ", "\n"};
  Bytes out;
  out.reserve(size);
  uint32_t state = seed;
  while (out.size() < size) {
    state = state * 1664525 + 1013904223;
    // The word is picked from the upper half of the state, because the low bits of such a
    // generator modulo 2^32 repeat after short periods.
    const std::string_view word = kWords[(state >> 16) % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
  }
  // The last word may run past the requested size, so it is cut to give exactly that many bytes.
  out.resize(size);
  return out;
}

std::vector<zip::Entry> SmallEntries() {
  std::vector<zip::Entry> entries;
  for (uint32_t i = 0; i < 4000; ++i) {
    // Sizes run from 200 to 1999 bytes and start again at entry 1800; the index as seed varies the
    // content.
    entries.push_back({"plugin/files/" + std::to_string(i) + ".js", SampleContent(200 + i % 1800, i)});
  }
  return entries;
}

void PutU32(Bytes& bytes, size_t at, uint32_t value) {
  // Zip fields are little-endian: 0x04000000, the size of 64 MiB, is stored as 00 00 00 04.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A one-file archive whose file is deflated: written stored with the deflated bytes as its data, then its headers
// changed to method 8 with the real CRC-32 and unpacked size.
Bytes DeflatedArchive(const Bytes& content) {
  // On the call length is the room in the buffer, and compress2 replaces it with the bytes
  // written. The trailing part of the buffer is therefore not data, and the end of the stream must
  // be taken from length.
  uLongf length = compressBound(content.size());
  Bytes zlib_stream(length);
  compress2(zlib_stream.data(), &length, content.data(), content.size(), Z_DEFAULT_COMPRESSION);
  // A zip entry holds a bare deflate stream, so the two-byte zlib header and the four-byte
  // checksum at the end are left out.
  const Bytes raw(zlib_stream.begin() + 2, zlib_stream.begin() + static_cast<ptrdiff_t>(length) - 4);  // no wrapper

  Bytes archive = *zip::WriteArchive(std::vector<zip::Entry>{{"model.bin", raw}});
  const uint32_t crc = zip::Crc32(content);
  const auto size = static_cast<uint32_t>(content.size());
  // The local header starts at byte 0, with the method at 8, the CRC-32 at 14 and the unpacked
  // size at 22. The packed size at 18 stays, as it already is the length of the deflated bytes.
  archive[8] = 8;
  PutU32(archive, 14, crc);
  PutU32(archive, 22, size);
  // The end record is 22 bytes when it has no comment, and its directory offset at 16 is then the
  // sixth to third byte from the end. The top byte is widened first, since shifting a value of 128
  // or more by 24 would overflow an int.
  const size_t directory = archive[archive.size() - 6] | archive[archive.size() - 5] << 8 |
                           archive[archive.size() - 4] << 16 | size_t{archive[archive.size() - 3]} << 24;
  // The central directory repeats these fields two bytes further on and must agree with the local
  // header.
  archive[directory + 10] = 8;
  PutU32(archive, directory + 16, crc);
  PutU32(archive, directory + 24, size);
  return archive;
}

void BM_ReadManySmallFiles(benchmark::State& state) {
  const Bytes archive = *zip::WriteArchive(SmallEntries());
  for (auto _ : state) {
    auto entries = zip::ReadArchive(archive, kLimits, zip::PathSeparators::kSlash);
    // An error ends the loop after this pass and is reported in place of a time.
    if (!entries) state.SkipWithError(entries.error().c_str());
    benchmark::DoNotOptimize(entries);
  }
  // This rate counts archive bytes, headers included, so it does not compare directly with the
  // large-file rate.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.size()));
  state.counters["files"] = 4000;
}
BENCHMARK(BM_ReadManySmallFiles)->Unit(benchmark::kMillisecond);

void BM_ReadOneLargeDeflatedFile(benchmark::State& state) {
  const Bytes content = SampleContent(64 << 20, 7);
  const Bytes archive = DeflatedArchive(content);
  for (auto _ : state) {
    auto entries = zip::ReadArchive(archive, kLimits, zip::PathSeparators::kSlash);
    if (!entries) state.SkipWithError(entries.error().c_str());
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));  // unpacked bytes
  state.counters["archive_MiB"] = static_cast<double>(archive.size()) / (1 << 20);
}
BENCHMARK(BM_ReadOneLargeDeflatedFile)->Unit(benchmark::kMillisecond);

void BM_WriteManySmallFiles(benchmark::State& state) {
  const std::vector<zip::Entry> entries = SmallEntries();
  for (auto _ : state) {
    auto archive = zip::WriteArchive(entries);
    benchmark::DoNotOptimize(archive);
  }
}
BENCHMARK(BM_WriteManySmallFiles)->Unit(benchmark::kMillisecond);

}  // namespace
