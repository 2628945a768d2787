// Builds SKP files by their byte layouts.
#include "writer/SkpWriter.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "foundation/zip/WriteArchive.h"

namespace skpwriter {
namespace {

// Each character becomes one little-endian 16-bit unit with a zero high byte, which is right only
// for ASCII text.
void AppendUtf16(Bytes& out, std::string_view ascii) {
  for (const char c : ascii) out.push_back(static_cast<uint8_t>(c)), out.push_back(0);
}

// Takes '0' to '9' and upper-case 'A' to 'F', so 'F' gives 15. Lower-case 'a' would give 42, which
// no longer fits half a byte, so tags must be written in upper case.
uint8_t HexDigit(char c) {
  return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// The offset of the central directory header of the named entry.
size_t FindCentralHeader(const Bytes& file, std::string_view name) {
  // Tries every byte offset instead of following the end record, so a header and padding in front
  // of the archive do not matter. Adding on the left of the comparison keeps a file shorter than a
  // header from wrapping the unsigned size.
  for (size_t at = 0; at + 46 + name.size() <= file.size(); ++at) {
    // The name length at 28 has to match as well as the text, so a longer name that merely starts
    // with this one is passed over. The first match wins.
    if (file[at] == 'P' && file[at + 1] == 'K' && file[at + 2] == 1 && file[at + 3] == 2 &&
        file[at + 28] == name.size() && file[at + 29] == 0 && std::equal(name.begin(), name.end(), &file[at + 46])) {
      return at;
    }
  }
  throw std::invalid_argument("no such entry");
}

// Writes the low byte first over bytes that must already exist, since nothing grows here. The
// value 0x1234 with width 2 becomes 34 12, and bits beyond the width are dropped.
void Put(Bytes& file, size_t at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t Get(const Bytes& file, size_t at, size_t width) {
  uint64_t value = 0;
  // Each byte is widened to 64 bits before the shift, because a promoted int could not be shifted
  // by 32 or more.
  for (size_t i = 0; i < width; ++i) value |= uint64_t{file[at + i]} << (8 * i);
  return value;
}

// Raw deflate (no zlib or gzip wrapper), as zip entries of method 8 hold it.
Bytes RawDeflate(std::span<const uint8_t> data) {
  z_stream stream{};
  // The negative window size is what makes zlib omit its wrapper.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The bound depends on the settings made by deflateInit2, so it is asked for afterwards. A
  // buffer of that size lets a single Z_FINISH call complete the stream.
  Bytes out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<uint8_t*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Released before the status is checked, so the throw below does not leak zlib's state.
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// The stored archive that zip::WriteArchive made, with every entry deflated: local headers and data rewritten, the
// central directory's methods, sizes and offsets and the end record's directory offset updated.
Bytes DeflateEntries(const Bytes& stored) {
  constexpr size_t kEndRecordSize = 22;
  // Finding the end record by its fixed size relies on the archive having no comment.
  const size_t end = stored.size() - kEndRecordSize;
  const size_t directory = Get(stored, end + 16, 4);
  Bytes body, central(stored.begin() + static_cast<std::ptrdiff_t>(directory),
                      stored.begin() + static_cast<std::ptrdiff_t>(end));
  size_t local = 0;
  // Central and local headers are walked in step, so both must list the entries in the same order.
  // The step counts only the fixed 46 bytes and the name, so these headers may carry no extra
  // field or comment: "model.dat" advances by 55.
  for (size_t at = 0; at < central.size(); at += 46 + Get(central, at + 28, 2)) {
    // In a stored entry the compressed size at 18 is also the length of the plain data. The data
    // follows the 30 fixed bytes and the name directly.
    const size_t name_length = Get(stored, local + 26, 2), size = Get(stored, local + 18, 4);
    const size_t data = local + 30 + name_length;
    const Bytes packed = RawDeflate(std::span(stored).subspan(data, size));
    const size_t offset = body.size();
    body.insert(body.end(), stored.begin() + static_cast<std::ptrdiff_t>(local),
                stored.begin() + static_cast<std::ptrdiff_t>(data));
    // Only method and compressed size change; the checksum and uncompressed size describe the
    // unpacked data and stay valid.
    Put(body, offset + 8, 8, 2);
    Put(body, offset + 18, packed.size(), 4);
    body.insert(body.end(), packed.begin(), packed.end());
    Put(central, at + 10, 8, 2);
    Put(central, at + 20, packed.size(), 4);
    Put(central, at + 42, offset, 4);
    // Moves on by the stored size, not the packed one, because this offset indexes the input.
    local = data + size;
  }
  const size_t new_directory = body.size();
  body.insert(body.end(), central.begin(), central.end());
  body.insert(body.end(), stored.begin() + static_cast<std::ptrdiff_t>(end), stored.end());
  // The directory's size and entry count still hold, since its headers were edited in place.
  Put(body, body.size() - kEndRecordSize + 16, new_directory, 4);
  return body;
}

}  // namespace

Bytes ToBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Record(std::string_view tag, std::span<const uint8_t> payload) {
  // "DE05" becomes the bytes DE 05. The length after the tag counts the payload alone, not these
  // six leading bytes.
  Bytes out = {static_cast<uint8_t>(HexDigit(tag[0]) << 4 | HexDigit(tag[1])),
               static_cast<uint8_t>(HexDigit(tag[2]) << 4 | HexDigit(tag[3]))};
  const Bytes length = Le32(static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Record(std::string_view tag, std::string_view payload) {
  return Record(tag, ToBytes(payload));
}

// The key is a number here, so its low byte comes first: 13501 is 0x34BD and is written BD 34, the
// same bytes as the tag "BD34".
Bytes PropertyRecord(uint16_t key, const Bytes& value) {
  return Concat({Bytes{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8)},
                 Le32(static_cast<uint32_t>(value.size())), value});
}

Bytes IdRecord(std::string_view tag, uint64_t id) {
  Bytes bytes;
  // Testing after the first byte gives id 0 its one byte; 256 becomes 00 01.
  do {
    bytes.push_back(static_cast<uint8_t>(id));
    id >>= 8;
  } while (id != 0);
  return Record(tag, bytes);
}

Bytes EntityId(uint64_t id) {
  return IdRecord("DE05", id);
}

Bytes Container(std::string_view tag, std::initializer_list<Bytes> children) {
  return Record(tag, Concat(children));
}

Bytes Nested(std::string_view tag, int depth, const Bytes& inner) {
  Bytes out = inner;
  // Each turn wraps the whole result so far and adds six bytes, so depth 8 adds 48. A depth of
  // zero returns `inner` unchanged.
  for (int i = 0; i < depth; ++i) out = Record(tag, out);
  return out;
}

Bytes Le32(uint32_t value) {
  Bytes out(4);
  Put(out, 0, value, 4);
  return out;
}

Bytes Le64(uint64_t value) {
  Bytes out(8);
  Put(out, 0, value, 8);
  return out;
}

Bytes F64(double value) {
  return Le64(std::bit_cast<uint64_t>(value));
}

Bytes Point(double x, double y, double z) {
  return Concat({F64(x), F64(y), F64(z)});
}

Bytes Header(std::string_view version) {
  // The 0x0E is the count of UTF-16 units in "Model Document" and must change with that text. The
  // version's count is also a single byte, 10 for "{23.0.419}".
  Bytes out = {0xFF, 0xFE, 0xFF, 0x0E};
  AppendUtf16(out, "Model Document");
  out.insert(out.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(version.size())});
  AppendUtf16(out, version);
  return out;
}

Bytes SkpFile(std::string_view version, const std::vector<zip::Entry>& entries, size_t padding, Packing packing) {
  Bytes out = Header(version);
  out.resize(out.size() + padding, 0);
  const auto archive = zip::WriteArchive(entries);
  if (!archive) throw std::invalid_argument(archive.error());
  // Deflating has to come before the archive is appended, because DeflateEntries expects it to
  // begin at index 0. The offsets inside stay relative to the archive's start, whatever precedes
  // it.
  const Bytes packed = packing == Packing::kDeflated ? DeflateEntries(*archive) : *archive;
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

Bytes MetaUnits(std::string_view units) {
  return Container("6400", {Record("6D00", units)});
}

void SetDeclaredSizes(Bytes& file, std::string_view name, uint32_t compressed, uint32_t uncompressed) {
  const size_t at = FindCentralHeader(file, name);
  // The local header keeps the real sizes, so the two headers may disagree afterwards.
  Put(file, at + 20, compressed, 4);
  Put(file, at + 24, uncompressed, 4);
}

void SetZip64DeclaredSizes(Bytes& file, std::string_view name, uint64_t compressed, uint64_t uncompressed) {
  const size_t at = FindCentralHeader(file, name);
  if (Get(file, at + 30, 2) != 0) throw std::invalid_argument("the entry has an extra field already");
  Bytes block(20);
  // Header id 1 and a payload length of 16 come first, then the uncompressed size ahead of the
  // compressed one, 20 bytes in all.
  Put(block, 0, 1, 2), Put(block, 2, 16, 2), Put(block, 4, uncompressed, 8), Put(block, 12, compressed, 8);
  file.insert(file.begin() + static_cast<ptrdiff_t>(at + 46 + name.size()), block.begin(), block.end());
  Put(file, at + 20, 0xFFFFFFFF, 4), Put(file, at + 24, 0xFFFFFFFF, 4), Put(file, at + 30, block.size(), 2);
  // Computed after the insertion, which moved the end record by 20 bytes. The directory grows by
  // as much, while its start offset is unaffected.
  const size_t directory_size = file.size() - 22 + 12;  // in the end record, the last 22 bytes
  Put(file, directory_size, Get(file, directory_size, 4) + block.size(), 4);
}

void SetLocalOffset(Bytes& file, std::string_view name, uint32_t offset) {
  Put(file, FindCentralHeader(file, name) + 42, offset, 4);
}

void SetDirectoryField16(Bytes& file, std::string_view name, size_t field, uint16_t value) {
  Put(file, FindCentralHeader(file, name) + field, value, 2);
}

}  // namespace skpwriter
