// Tests of GIF LZW compression against a strict reference decoder written from the format's rules.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "image/detail/GifLzw.h"

namespace image::detail {
namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
  Bytes indices;
  int clear_codes = 0;
  std::vector<int> clear_widths;
  // For every data code: where its string starts in `indices`, and how many data codes since the last clear it is.
  std::vector<size_t> code_starts;
  std::vector<int> code_numbers;
};

// Decodes minimum-code-size-8 LZW and insists on a well-formed stream: a leading clear code, no unknown codes, an
// end code read at the width the decoder's own table implies, and nothing after it but zero padding in the last byte.
std::optional<Decoded> StrictDecode(const Bytes& data, std::string& problem) {
  size_t bit = 0;
  const auto read = [&](int width) -> std::optional<uint32_t> {
    if (bit + static_cast<size_t>(width) > data.size() * 8) return std::nullopt;
    uint32_t code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
    return code;
  };
  std::vector<Bytes> table;
  const auto reset = [&] {
    table.assign(258, {});
    for (int i = 0; i < 256; ++i) table[i] = {static_cast<uint8_t>(i)};
  };
  reset();
  Decoded decoded;
  int width = 9;
  std::optional<uint32_t> previous;
  bool started = false;
  int codes_since_clear = 0;
  for (;;) {
    const auto code = read(width);
    if (!code) {
      problem = "stream ended without an end code";
      return std::nullopt;
    }
    if (*code == 256) {
      ++decoded.clear_codes;
      decoded.clear_widths.push_back(width);
      reset();
      width = 9;
      previous.reset();
      started = true;
      codes_since_clear = 0;
      continue;
    }
    if (!started) {
      problem = "no leading clear code";
      return std::nullopt;
    }
    if (*code == 257) break;
    Bytes entry;
    if (*code < table.size()) {
      entry = table[*code];
    } else if (*code == table.size() && previous) {
      entry = table[*previous];
      entry.push_back(entry.front());
    } else {
      problem = "unknown code " + std::to_string(*code);
      return std::nullopt;
    }
    decoded.code_starts.push_back(decoded.indices.size());
    decoded.code_numbers.push_back(++codes_since_clear);
    decoded.indices.insert(decoded.indices.end(), entry.begin(), entry.end());
    if (previous && table.size() < 4096) {
      Bytes added = table[*previous];
      added.push_back(entry.front());
      table.push_back(added);
    }
    previous = *code;
    if (table.size() == (size_t{1} << width) && width < 12) ++width;
  }
  if (data.size() * 8 - bit >= 8) {
    problem = "whole bytes after the end code";
    return std::nullopt;
  }
  if (bit % 8 != 0 && (data.back() >> (bit % 8)) != 0) {
    problem = "padding bits are not zero";
    return std::nullopt;
  }
  return decoded;
}

Bytes Random(size_t count, uint32_t seed, int alphabet) {
  std::mt19937 random(seed);
  Bytes out(count);
  for (uint8_t& v : out) v = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
  return out;
}

Bytes Counting(size_t count) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i);
  return out;
}

TEST(GifLzw, StrictDecodingGivesBackTheIndices) {
  // Runs of distinct indices produce one code each, so counting sequences put the last code exactly at the widths'
  // edges (255 and 256 codes around the 9-to-10-bit change); random data over small and full alphabets fills the
  // table and forces clear codes.
  const struct {
    const char* name;
    Bytes indices;
  } cases[] = {
      {"one index", {42}},
      {"two equal", {7, 7}},
      {"constant", Bytes(5000, 3)},
      {"254 distinct", Counting(254)},
      {"255 distinct", Counting(255)},
      {"256 distinct", Counting(256)},
      {"257 codes", Counting(257)},
      {"sawtooth", Counting(3000)},
      {"random over 4", Random(20000, 1, 4)},
      {"random over 256", Random(20000, 2, 256)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    const auto decoded = StrictDecode(CompressGifIndices(c.indices), problem);
    ASSERT_TRUE(decoded.has_value()) << problem;
    EXPECT_EQ(decoded->indices, c.indices);
  }
}

TEST(GifLzw, EndCodeIsWrittenAtTheWidthTheDecoderReadsIt) {
  // After the 255th, 767th and 1791st code since a clear a decoder's table reaches 512, 1024 and 2048 entries and it
  // reads the next code one bit wider; when the stream ends there, a narrower end code that finishes on a byte
  // boundary leaves the decoder short of bits. Cutting the input just after such a code, behind 0 to 7 clears, puts
  // the end of the stream at every bit offset.
  const Bytes source = Random(40000, 5, 256);
  std::string problem;
  const auto whole = StrictDecode(CompressGifIndices(source), problem);
  ASSERT_TRUE(whole.has_value()) << problem;
  ASSERT_GE(whole->clear_codes, 9);
  int cuts = 0;
  for (size_t code = 0; code < whole->code_starts.size(); ++code) {
    const int number = whole->code_numbers[code];
    if (number != 255 && number != 767 && number != 1791) continue;
    SCOPED_TRACE("cut after code " + std::to_string(code));
    // The greedy parse of a prefix is the same up to its last code, which is cut to this code's first index.
    const Bytes indices(source.begin(), source.begin() + static_cast<ptrdiff_t>(whole->code_starts[code] + 1));
    const auto decoded = StrictDecode(CompressGifIndices(indices), problem);
    ASSERT_TRUE(decoded.has_value()) << problem;
    ASSERT_EQ(decoded->indices, indices);
    ASSERT_EQ(decoded->code_numbers.back(), number);
    ++cuts;
  }
  EXPECT_GE(cuts, 24);
}

TEST(GifLzw, AFullTableIsClearedWithTwelveBitClearCodes) {
  const Bytes indices = Random(60000, 4, 256);
  std::string problem;
  const auto decoded = StrictDecode(CompressGifIndices(indices), problem);
  ASSERT_TRUE(decoded.has_value()) << problem;
  EXPECT_EQ(decoded->indices, indices);
  ASSERT_GT(decoded->clear_codes, 2);
  EXPECT_EQ(decoded->clear_widths.front(), 9);
  for (size_t i = 1; i < decoded->clear_widths.size(); ++i) EXPECT_EQ(decoded->clear_widths[i], 12);
}

TEST(GifLzw, StreamStartsWithANineBitClearCode) {
  const Bytes packed = CompressGifIndices(Bytes{1});
  // clear (256), 1, end (257) at 9 bits each, least significant bit first: 27 bits in 4 bytes.
  EXPECT_EQ(packed, (Bytes{0x00, 0x03, 0x04, 0x04}));
}

}  // namespace
}  // namespace image::detail
