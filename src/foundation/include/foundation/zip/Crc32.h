// The CRC-32 of zip entries (the IEEE 802.3 polynomial, reflected, initial value and final XOR 0xFFFFFFFF).
#pragma once

#include <cstdint>
#include <span>

namespace zip {

// Zero for empty data.
uint32_t Crc32(std::span<const uint8_t> data);

}  // namespace zip
