// SHA-256 digests: a streaming hasher and the lower-case hexadecimal form of a digest.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hash {

using Sha256Digest = std::array<uint8_t, 32>;

// A streaming SHA-256 hasher of fixed size that never allocates. Finish returns the digest and starts over, so one
// object can hash message after message.
class Sha256 {
 public:
  Sha256();

  void Update(std::span<const uint8_t> bytes);
  void Update(std::string_view text);
  [[nodiscard]] Sha256Digest Finish();

 private:
  void Compress();

  std::array<uint32_t, 8> state;
  std::array<uint8_t, 64> block;
  uint64_t buffered;
  uint64_t total;
};

// Two lower-case hexadecimal digits per byte, high nibble first.
std::string ToHex(const Sha256Digest& digest);

// The hexadecimal digest of one whole message.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace hash
