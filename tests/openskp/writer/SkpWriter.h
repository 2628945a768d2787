// Builds SKP files by their byte layouts, for tests, benchmarks and fuzz seeds: the header with its version text, the
// zip container, and the tag-length-value records of the model data.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/zip/Entry.h"

namespace skpwriter {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(std::string_view text);
Bytes Concat(std::initializer_list<Bytes> parts);

// A record with its tag given as four hexadecimal digits in file order ("F401" is the bytes F4 01).
Bytes Record(std::string_view tag, std::span<const uint8_t> payload);
Bytes Record(std::string_view tag, std::string_view payload);
// A record whose payload is the given records one after another.
Bytes Container(std::string_view tag, std::initializer_list<Bytes> children);
// A property of a property list: its 16-bit key little-endian, then the value's length and the value.
Bytes PropertyRecord(uint16_t key, const Bytes& value);
// A record holding an id little-endian in as few bytes as hold it (at least one).
Bytes IdRecord(std::string_view tag, uint64_t id);
// An entity-id record ("DE05").
Bytes EntityId(uint64_t id);
// `depth` containers of the tag nested in one another around `inner`.
Bytes Nested(std::string_view tag, int depth, const Bytes& inner);

Bytes Le32(uint32_t value);
Bytes Le64(uint64_t value);
Bytes F64(double value);
// Three doubles, as points and vectors are stored.
Bytes Point(double x, double y, double z);

// The header magic, a 14-unit header string, then the version text ("{23.0.419}") as a UTF-16 string record.
Bytes Header(std::string_view version);

// How the zip container keeps its entries: files written by the modeller deflate them.
enum class Packing { kStored, kDeflated };

// The header, `padding` zero bytes, then a zip container holding the entries.
Bytes SkpFile(std::string_view version, const std::vector<zip::Entry>& entries, size_t padding = 0,
              Packing packing = Packing::kStored);

// "meta/meta.dat" naming the model's units.
Bytes MetaUnits(std::string_view units);

// Rewrites the sizes that the central directory declares for the named entry of a built file.
void SetDeclaredSizes(Bytes& file, std::string_view name, uint32_t compressed, uint32_t uncompressed);
// Rewrites the central directory's local-header offset of the named entry, relative to the container's start.
void SetLocalOffset(Bytes& file, std::string_view name, uint32_t offset);
// Rewrites a 16-bit field of the central directory header of the named entry (8 flags, 10 method, 24 the low half
// of the uncompressed size).
void SetDirectoryField16(Bytes& file, std::string_view name, size_t field, uint16_t value);
// Moves the sizes that the central directory declares for the named entry of a built file (whose container has no
// comment) into a ZIP64 extra field, declaring `compressed` and `uncompressed` there; the 32-bit fields saturate.
void SetZip64DeclaredSizes(Bytes& file, std::string_view name, uint64_t compressed, uint64_t uncompressed);

}  // namespace skpwriter
