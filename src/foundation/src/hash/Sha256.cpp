// SHA-256 as FIPS 180-4 defines it: buffered 64-byte blocks, the 64-round compression and the length padding.
#include "foundation/hash/Sha256.h"

#include <algorithm>
#include <bit>

namespace hash {
namespace {

// Computes SHA-256 over input that arrives in pieces of whatever size. `Update` fills a 64-byte
// block and runs `Compress` when it is full, which folds the block into the eight state words;
// `Finish` sends the padding through that same path and writes the state out as the digest. The
// hex helpers sit on top of this.
constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

}  // namespace

Sha256::Sha256() : state(kInitialState), block{}, buffered(0), total(0) {}

void Sha256::Update(std::string_view text) {
  Update(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void Sha256::Update(std::span<const uint8_t> bytes) {
  total += bytes.size();
  while (!bytes.empty()) {
    // Takes what still fits in the block. With 60 bytes buffered and 10 given, 4 complete the
    // block and the other 6 start the next one.
    const size_t take = std::min(bytes.size(), static_cast<size_t>(block.size() - buffered));
    std::copy_n(bytes.begin(), take, block.begin() + static_cast<ptrdiff_t>(buffered));
    buffered += take;
    bytes = bytes.subspan(take);
    if (buffered == block.size()) {
      Compress();
      buffered = 0;
    }
  }
}

Sha256Digest Sha256::Finish() {
  // Read before the padding goes through `Update`, which adds the padding's own bytes to `total`.
  const uint64_t length_in_bits = total * 8;
  // One 0x80 byte, zeros until 56 bytes of a block are used, then the 64-bit big-endian bit length.
  std::array<uint8_t, 72> padding{};
  padding[0] = 0x80;
  // With 3 bytes buffered this is 52 zeros, and 3 + 1 + 52 + 8 = 64 fills one block. With 60
  // buffered the length no longer fits, so 59 zeros carry it into a second block: 60 + 1 + 59 + 8
  // = 128. The longest padding, at 56 buffered, is the 72 bytes of the array.
  const size_t zeros = (buffered < 56 ? 56 : 120) - buffered - 1;
  for (int i = 0; i < 8; ++i) padding[1 + zeros + i] = static_cast<uint8_t>(length_in_bits >> (56 - 8 * i));
  // The padding ends exactly on a block boundary, so the last block is compressed before the state
  // is read below.
  Update(std::span(padding.data(), 1 + zeros + 8));

  Sha256Digest digest;
  for (size_t i = 0; i < state.size(); ++i) {
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
  }
  *this = Sha256();
  // The hasher is back in its initial state here and can take a new message.
  return digest;
}

void Sha256::Compress() {
  std::array<uint32_t, 64> w;
  for (size_t i = 0; i < 16; ++i) {
    // Built by shifts, most significant byte first, so the result doesn't depend on the machine's
    // byte order.
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
           uint32_t{block[4 * i + 3]};
  }
  for (size_t i = 16; i < 64; ++i) {
    const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (size_t i = 0; i < 64; ++i) {
    const uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    const uint32_t choose = (e & f) ^ (~e & g);
    // These sums rely on unsigned arithmetic wrapping modulo 2^32.
    const uint32_t t1 = h + sum1 + choose + kRoundConstants[i] + w[i];
    const uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = sum0 + majority;
    // The shift runs from h down to a, so that each variable is read before it is overwritten;
    // `t1` and `t2` already hold what the new e and a need.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the old state, not replacing it, chains this block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

std::string ToHex(const Sha256Digest& digest) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const uint8_t byte : digest) {
    // High half first and always two digits: 0x0A becomes "0a".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0xF]);
  }
  return hex;
}

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  Sha256 hasher;
  hasher.Update(bytes);
  return ToHex(hasher.Finish());
}

}  // namespace hash
