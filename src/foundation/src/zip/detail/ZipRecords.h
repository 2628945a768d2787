// Signatures and fixed sizes of the zip records that the archive reader and writer share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zip::detail::records {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndRecordSize = 22;
inline constexpr size_t kZip64EndRecordSize = 56;
inline constexpr size_t kZip64LocatorSize = 20;

// The extra field of a ZIP64 entry holds, in this order, the 64-bit value of each of its header's uncompressed size,
// compressed size and local header offset whose 32-bit field is saturated.
inline constexpr uint16_t kZip64ExtraId = 0x0001;
inline constexpr uint32_t kSaturated32 = 0xFFFFFFFF;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

}  // namespace zip::detail::records
