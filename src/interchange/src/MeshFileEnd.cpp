// Telling a mesh file cut short, or declaring more than it holds, from its own structure: what its header declares
// against its size, and whether what it opens is closed by its end.
#include "detail/MeshFileEnd.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace interchange::detail {
namespace {

// Holds the carriage return too, so lines ending in "\r\n" split and trim like those ending in
// "\n".
constexpr std::string_view kSpace = " \t\r\n";

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Builds an unsigned number of up to 8 bytes, most significant byte first; little-endian input is
// therefore walked from its last byte. Bytes 54 01 (hex) give 0x0154, or 340. The caller must have
// checked that `at + size` lies within `bytes`.
uint64_t Word(std::string_view bytes, size_t at, size_t size, bool big_endian = false) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[big_endian ? at + i : at + size - 1 - i]);
    value = value << 8 | byte;
  }
  return value;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kSpace);
  // Text of nothing but space must leave here, as the subtraction below needs a first character.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Arithmetic on declared sizes, which may be anything: saturates rather than wraps.
uint64_t Times(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}
uint64_t Plus(uint64_t a, uint64_t b) {
  uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// ReadFileCutShortNote replaces the first two characters of this text, the "it", so the wording
// here and there must change together.
std::string EndsEarly(const std::string& detail) {
  return "it ends early: " + detail;
}

// --- PLY --------------------------------------------------------------------------------------------------------

struct PlyProperty {
  // For a list, the size of one entry.
  size_t value_bytes = 0;
  size_t count_bytes = 0;  // a list's entry count; 0 for a single value
};

// The properties stand in header order, which is also their order in the data; PlyDataWhole
// depends on that.
struct PlyElement {
  std::string name;
  uint64_t count = 0;
  std::vector<PlyProperty> properties;
};

// With both flags false the data is read as little-endian binary.
struct PlyHeader {
  bool ascii = false;
  bool big_endian = false;
  // The offset just past the line of "end_header", or the length of the text when no line break
  // follows it.
  size_t data_start = 0;
  std::vector<PlyElement> elements;
};

// Returns 0 for an unknown type, which makes ReadPlyHeader give up on the header.
size_t PlyTypeBytes(std::string_view type) {
  if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
  if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
  if (type == "int" || type == "uint" || type == "int32" || type == "uint32" || type == "float" || type == "float32") {
    return 4;
  }
  if (type == "double" || type == "float64") return 8;
  return 0;
}

// The words are views into `line` and live no longer than its text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t at = line.find_first_not_of(kSpace); at != std::string_view::npos;
       at = line.find_first_not_of(kSpace, at)) {
    const size_t end = std::min(line.find_first_of(kSpace, at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The header, when it ends within `text`; none for one that does not or that this reading does not follow.
std::optional<PlyHeader> ReadPlyHeader(std::string_view text) {
  const size_t end = text.find("end_header");
  if (end == std::string_view::npos) return std::nullopt;
  PlyHeader header;
  const size_t line_end = text.find('\n', end);
  header.data_start = line_end == std::string_view::npos ? text.size() : line_end + 1;
  for (size_t at = 0; at < end;) {
    // Stops at "end_header" even when no line break comes before it.
    const size_t stop = std::min(text.find('\n', at), end);
    const std::vector<std::string_view> words = Words(text.substr(at, stop - at));
    at = stop + 1;
    if (words.empty()) continue;
    if (words[0] == "format" && words.size() >= 2) {
      header.ascii = words[1] == "ascii";
      header.big_endian = words[1] == "binary_big_endian";
    } else if (words[0] == "element" && words.size() >= 3) {
      PlyElement element{std::string(words[1]), 0, {}};
      // A count that is no number, or too large for 64 bits, ends the reading with no header
      // rather than a wrong one.
      const auto [ptr, error] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), element.count);
      if (error != std::errc()) return std::nullopt;
      header.elements.push_back(std::move(element));
    } else if (words[0] == "property" && !header.elements.empty()) {
      PlyProperty property;
      // "property list uchar int vertex_indices" gives a count of 1 byte and entries of 4 bytes.
      if (words.size() >= 4 && words[1] == "list") {
        property.count_bytes = PlyTypeBytes(words[2]);
        property.value_bytes = PlyTypeBytes(words[3]);
        if (property.count_bytes == 0) return std::nullopt;
      } else if (words.size() >= 2) {
        property.value_bytes = PlyTypeBytes(words[1]);
      }
      // Without the size of one value, the place of everything after it would be unknown.
      if (property.value_bytes == 0) return std::nullopt;
      header.elements.back().properties.push_back(property);
    }
  }
  return header;
}

// "3 vertices", "1 face", "2 edge elements".
std::string PlyCount(const PlyElement& element) {
  const std::string count = std::to_string(element.count);
  if (element.name == "vertex") return count + (element.count == 1 ? " vertex" : " vertices");
  if (element.name == "face") return count + (element.count == 1 ? " face" : " faces");
  return count + " " + element.name + (element.count == 1 ? " element" : " elements");
}

// Three elements read "8 vertices, 12 faces and 2 edge elements".
std::string PlyDeclared(const PlyHeader& header) {
  std::string text;
  for (size_t i = 0; i < header.elements.size(); ++i) {
    if (i > 0) text += i + 1 == header.elements.size() ? " and " : ", ";
    text += PlyCount(header.elements[i]);
  }
  return text;
}

// The fewest bytes each element takes: a list may be empty, and a text value is at least a digit and a space.
uint64_t PlyLeastBytes(const PlyElement& element, bool ascii) {
  uint64_t bytes = 0;
  for (const PlyProperty& property : element.properties) {
    // A list in binary data counts as its entry count alone. Three floats take 12 bytes, so 100
    // such vertices need 1200 in binary, and 600 as text at 2 bytes a value.
    bytes += ascii ? 2 : (property.count_bytes > 0 ? property.count_bytes : property.value_bytes);
  }
  return Times(bytes, element.count);
}

// Tells two cases apart without walking the data. One element that could not fit even in the whole
// file means a damaged count; a sum that does not fit behind the header means the data stops
// early.
std::optional<std::string> PlyDeclaredPastEnd(const PlyHeader& header, uint64_t size) {
  uint64_t least = 0;
  const PlyElement* largest = nullptr;
  uint64_t largest_bytes = 0;
  for (const PlyElement& element : header.elements) {
    const uint64_t bytes = PlyLeastBytes(element, header.ascii);
    least = Plus(least, bytes);
    // On a tie the later element is named.
    if (bytes >= largest_bytes) largest = &element, largest_bytes = bytes;
  }
  if (largest != nullptr && largest_bytes > size) {
    return "it is damaged: its header declares " + PlyCount(*largest) + ", more than its " + std::to_string(size) +
           " bytes can hold";
  }
  // The min keeps the subtraction from wrapping should the data start lie beyond `size`.
  if (least > size - std::min<uint64_t>(size, header.data_start)) {
    return EndsEarly("its data stops short of the " + PlyDeclared(header) + " its header declares");
  }
  return std::nullopt;
}

// Walks the data value by value; whether it holds all the header declares.
bool PlyDataWhole(const PlyHeader& header, std::string_view file) {
  if (header.ascii) {
    // The importer reads an element a line: a file cut short has fewer lines than elements, or a last line short of
    // its values. Lines of the wrong length elsewhere are damage the importer names.
    size_t at = header.data_start;
    std::string_view line;
    for (const PlyElement& element : header.elements) {
      for (uint64_t i = 0; i < element.count; ++i) {
        // Blank lines do not count as elements. After the loops, `line` holds the line of the last
        // element read.
        do {
          if (at >= file.size()) return false;
          const size_t end = std::min(file.find('\n', at), file.size());
          line = file.substr(at, end - at);
          at = end + 1;
        } while (Trimmed(line).empty());
      }
    }
    // A closing line break shows that the last line was written out. When the last element has a
    // count of 0, `line` belongs to an earlier element and must not be measured against its
    // properties.
    if (file.ends_with('\n') || header.elements.empty() || header.elements.back().count == 0) return true;
    const std::vector<std::string_view> values = Words(line);
    size_t needed = 0;
    for (const PlyProperty& property : header.elements.back().properties) {
      uint64_t entries = 0;
      // Reads the list's own entry count from where the properties before it end; a word that is
      // no number leaves it at 0.
      if (property.count_bytes > 0 && needed < values.size()) {
        std::from_chars(values[needed].data(), values[needed].data() + values[needed].size(), entries);
      }
      // One word for the value or the count, plus the list's entries: the face line "3 0 1" needs
      // 1 + 3 = 4 words and has 3, so it is cut short.
      needed = static_cast<size_t>(Plus(Plus(needed, 1), property.count_bytes > 0 ? entries : 0));
    }
    return values.size() >= needed;
  }
  uint64_t at = header.data_start;
  for (const PlyElement& element : header.elements) {
    // Without lists each entry has the same size, so the whole element is passed over in one step.
    // An element without properties lands here as well, and a huge count of it costs nothing.
    const bool fixed = std::ranges::none_of(element.properties, [](const PlyProperty& p) { return p.count_bytes > 0; });
    if (fixed) {
      uint64_t bytes = 0;
      for (const PlyProperty& property : element.properties) bytes += property.value_bytes;
      if (Times(bytes, element.count) > file.size() - std::min<uint64_t>(at, file.size())) return false;
      // The product was just found to fit in the file, so a saturated one never reaches this sum.
      at += Times(bytes, element.count);
      continue;
    }
    // Lists make the sizes vary, so entries are walked one by one. Each takes at least the bytes
    // of its list's count, so the file's end stops the loop however large the declared count is.
    for (uint64_t i = 0; i < element.count; ++i) {
      for (const PlyProperty& property : element.properties) {
        const size_t head = property.count_bytes > 0 ? property.count_bytes : property.value_bytes;
        if (at + head > file.size()) return false;
        if (property.count_bytes > 0) {
          const uint64_t entries = Word(file, at, property.count_bytes, header.big_endian);
          at += head;
          // `at` is within the file here, so the subtraction cannot wrap. A count byte of 3 with
          // 4-byte entries needs 12 bytes more.
          if (Times(entries, property.value_bytes) > file.size() - at) return false;
          at += Times(entries, property.value_bytes);
        } else {
          at += head;
        }
      }
    }
  }
  return true;
}

std::optional<std::string> PlyCutShort(std::string_view file) {
  const std::optional<PlyHeader> header = ReadPlyHeader(file);
  if (!header) {
    // Only a header without its end is a sign of a cut; one that ends but could not be followed is
    // passed over.
    if (file.find("end_header") == std::string_view::npos) return EndsEarly("it stops within its header");
    return std::nullopt;
  }
  // Goes before the walk, as it needs just the header and can name a damaged count, where the walk
  // would merely find too little data.
  if (std::optional<std::string> past = PlyDeclaredPastEnd(*header, file.size())) return past;
  if (!PlyDataWhole(*header, file)) {
    return EndsEarly("its data stops short of the " + PlyDeclared(*header) + " its header declares");
  }
  return std::nullopt;
}

// --- The other formats ------------------------------------------------------------------------------------------

constexpr size_t kStlHeaderBytes = 84;
// Twelve 4-byte floats, for the normal and three corners, and a 2-byte attribute.
constexpr size_t kStlTriangleBytes = 50;

// As the importer tells them: text starts with "solid", unless the size is what a binary file of the triangle count
// its header states would have (a binary header may start with "solid" too).
bool IsTextStl(std::string_view start, uint64_t size) {
  // A header stating 12 triangles makes 84 + 50 * 12 = 684 bytes; a file of just that size is
  // binary whatever it starts with. The size checks come first because Word reads bytes 80 to 83.
  if (size >= kStlHeaderBytes && start.size() >= kStlHeaderBytes &&
      kStlHeaderBytes + kStlTriangleBytes * Word(start, 80, 4) == size) {
    return false;
  }
  return Trimmed(start.substr(0, std::min<size_t>(start.size(), 512))).starts_with("solid");
}

// A text STL's end: its last line closes the solid.
std::optional<std::string> TextStlCutShort(std::string_view tail) {
  // Trimming first makes the last break the one before the last line with content, so blank lines
  // at the end do no harm.
  const std::string_view text = Trimmed(tail);
  const size_t last_break = text.find_last_of("\r\n");
  const std::string_view last = text.substr(last_break == std::string_view::npos ? 0 : last_break + 1);
  // The solid's name may follow, as in "endsolid part".
  if (Trimmed(last).starts_with("endsolid")) return std::nullopt;
  return EndsEarly("it has no closing \"endsolid\" line");
}

std::optional<std::string> StlCutShort(std::string_view file) {
  if (IsTextStl(file, file.size()))
    return TextStlCutShort(file.substr(file.size() - std::min<size_t>(file.size(), 512)));
  if (file.size() < kStlHeaderBytes) {
    return EndsEarly("it stops within the " + std::to_string(kStlHeaderBytes) + " bytes of its header");
  }
  const uint64_t triangles = Word(file, 80, 4);
  // Bytes beyond this are accepted. For 12 triangles 684 are needed: a file of 500 bytes ends
  // early, while a count of 1000000 in those 500 bytes is called damaged, being larger than the
  // number of bytes itself.
  const uint64_t needed = Plus(kStlHeaderBytes, Times(kStlTriangleBytes, triangles));
  if (needed <= file.size()) return std::nullopt;
  if (triangles > file.size()) {
    return "it is damaged: its header declares " + std::to_string(triangles) + " triangles, more than its " +
           std::to_string(file.size()) + " bytes can hold";
  }
  return EndsEarly("its header declares " + std::to_string(triangles) + " triangles, which take " +
                   std::to_string(needed) + " bytes, and it holds " + std::to_string(file.size()));
}

// The last line, when the file does not end with a line break.
std::optional<std::string_view> UnendedLastLine(std::string_view text) {
  // A file that ends with a line break has its last line whole and gives nothing to judge.
  if (text.empty() || text.back() == '\n' || text.back() == '\r') return std::nullopt;
  const size_t start = text.find_last_of("\r\n");
  return text.substr(start == std::string_view::npos ? 0 : start + 1);
}

// An OBJ line cut short: a position or normal of fewer than three numbers, a face of fewer than three corners, or a
// last value that stops in its middle.
std::optional<std::string> ObjCutShort(std::string_view file) {
  const std::optional<std::string_view> line = UnendedLastLine(file);
  if (!line) return std::nullopt;
  const std::vector<std::string_view> words = Words(*line);
  if (words.empty()) return std::nullopt;
  const std::string_view kind = words[0];
  // The keyword is not counted: "v 1.0 2" has two values and is cut, "v 1.0 2 3" has three and
  // passes.
  const size_t values = words.size() - 1;
  const char last = words.back().back();
  // A value cannot end in a slash, a sign or an exponent letter, so "f 1/1 2/2 3/" is cut despite
  // its three corners. A number that lost some digits still looks whole and is not noticed.
  const bool cut = ((kind == "v" || kind == "vn") && values < 3) || (kind == "f" && values < 3) ||
                   (values > 0 && (last == '/' || last == 'e' || last == 'E' || last == '-' || last == '+'));
  if (!cut) return std::nullopt;
  // Quotes at most 80 characters, to keep the message short.
  return EndsEarly("its last line (\"" + std::string(Trimmed(*line).substr(0, 80)) + "\") is cut short");
}

// The main chunk's length against the file's `size`; `start` is the file's first bytes.
std::optional<std::string> ThreeDsCutShort(std::string_view start, uint64_t size) {
  if (start.size() < 6) return EndsEarly("it stops within its first chunk's header");
  // The chunks a 3DS file starts with; other bytes are no 3DS file, which the importer says.
  const uint64_t main_chunk = Word(start, 0, 2);
  if (main_chunk != 0x4D4D && main_chunk != 0x3DC2) return std::nullopt;
  const uint64_t declared = Word(start, 2, 4);
  // The declared length includes the chunk's own header, so it compares directly with the file
  // size.
  if (declared <= size) return std::nullopt;
  return EndsEarly("its main chunk declares " + std::to_string(declared) + " bytes, and it holds " +
                   std::to_string(size));
}

// Records where a JSON text stops being read.
class JsonEnd : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Has a meaning only when `failed` is set.
  size_t error_at = 0;
  bool failed = false;
  // Returning true, here and in the other value handlers, lets the parser go on; the values
  // themselves are dropped.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool key(string_t&) override { return true; }
  // Returning false ends the parse at the first error, so the position kept is that of the first.
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    error_at = at;
    failed = true;
    return false;
  }
};

std::optional<std::string> GltfCutShort(std::string_view file) {
  if (file.starts_with("glTF")) {
    if (file.size() < 12) return EndsEarly("it stops within its 12-byte header");
    // The header's third word gives the length of the whole file, which may be followed by further
    // bytes without being a fault here.
    const uint64_t declared = Word(file, 8, 4);
    if (declared <= file.size()) return std::nullopt;
    return EndsEarly("its header declares " + std::to_string(declared) + " bytes, and it holds " +
                     std::to_string(file.size()));
  }
  JsonEnd end;
  // Deep nesting is the node-graph screen's to refuse; the parser here keeps no values.
  nlohmann::json::sax_parse(file.begin(), file.end(), &end, nlohmann::json::input_format_t::json, false);
  // The parser ran out of text only if the error lies at the end. An error at byte 40 of 100 is a
  // different kind of damage and is not reported as a cut. Strict mode is off, so text after the
  // closed JSON raises no error.
  if (end.failed && end.error_at >= file.size()) return EndsEarly("its JSON stops before it is closed");
  return std::nullopt;
}

std::optional<std::string> FbxCutShort(std::string_view file) {
  constexpr std::string_view kBinaryMagic = "Kaydara FBX Binary";
  constexpr size_t kBinaryHeaderBytes = 27;
  // Compares no more of the magic than the file has, so a file cut within those 18 characters is
  // still taken for binary. An empty file matches too and is reported as stopping within its
  // header.
  if (file.starts_with(kBinaryMagic.substr(0, std::min(file.size(), kBinaryMagic.size())))) {
    if (file.size() < kBinaryHeaderBytes) return EndsEarly("it stops within its header");
    // From version 7500 on, the three numbers that open a record are 8 bytes wide instead of 4.
    const size_t word = Word(file, 23, 4) >= 7500 ? 8 : 4;
    // The top records, each giving where it ends, up to the record of zeros that closes them.
    for (uint64_t at = kBinaryHeaderBytes;;) {
      // A record opens with three such numbers and a name length of one byte: 13 bytes, or 25 in
      // the wide form. `at` never exceeds the file size, so the subtraction cannot wrap.
      if (file.size() - at < 3 * word + 1) return EndsEarly("its last record is cut short");
      const uint64_t end = Word(file, at, word);
      if (end == 0) return std::nullopt;
      if (end > file.size()) return EndsEarly("a record runs past its end");
      // An end that does not move forward would keep the loop running forever; it is no sign of a
      // cut, so the walk stops without a reason.
      if (end <= at) return std::nullopt;
      at = end;
    }
  }
  // The connections come last, and the importer needs them.
  int depth = 0;
  // Set once the key "Connections" is met outside all braces.
  bool connections = false;
  for (size_t at = 0; at < file.size(); ++at) {
    const char c = file[at];
    if (c == ':' && depth == 0) {
      constexpr std::string_view kConnections = "Connections";
      connections = connections || file.substr(0, at).ends_with(kConnections);
    } else if (c == '"') {
      // Skips quoted text, so that braces, colons and semicolons in it are not taken for
      // structure.
      const size_t close = file.find('"', at + 1);
      if (close == std::string_view::npos) return EndsEarly("it stops within a quoted text");
      at = close;
    } else if (c == ';') {
      // Skips a comment to its line's end; one on the last line ends the loop.
      at = std::min(file.find('\n', at), file.size());
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // A stray closing brace must not make the depth negative, or a later open record would look
      // closed.
      depth = std::max(depth - 1, 0);
    }
  }
  if (depth > 0) return EndsEarly("its last record is not closed");
  if (!connections) return EndsEarly("it stops before its connections, which come last");
  return std::nullopt;
}

// The root element's name and whether the text ends with its closing tag.
std::optional<std::string> ColladaCutShort(std::string_view file) {
  size_t open = file.find('<');
  // Passes over the XML declaration, comments and the document type, which all may come before the
  // root element.
  while (open != std::string_view::npos && open + 1 < file.size() && (file[open + 1] == '?' || file[open + 1] == '!')) {
    open = file.find('<', open + 1);
  }
  if (open == std::string_view::npos) return EndsEarly("it stops before its first element");
  const size_t name_end = file.find_first_of(" \t\r\n/>", open + 1);
  // The root of `<COLLADA version="1.4.1">` is "COLLADA". When the file stops within the name,
  // what there is of it is used.
  const std::string_view root = file.substr(open + 1, std::min(name_end, file.size()) - open - 1);
  const std::string_view text = Trimmed(file);
  const size_t close = text.rfind("</");
  // The last closing tag must end the text and name the root: in "</COLLADA>" the 7 characters
  // after "</" are compared, and space before the ">" is allowed.
  if (close != std::string_view::npos && text.ends_with('>') &&
      Trimmed(text.substr(close + 2, text.size() - close - 3)) == root) {
    return std::nullopt;
  }
  return EndsEarly("its <" + std::string(root) + "> element is never closed");
}

// COLLADA lists whose declared counts the importer allocates for before reading them.
std::optional<std::string> ColladaDeclaredPastEnd(std::string_view file) {
  constexpr std::string_view kCount = " count=\"";
  for (size_t at = file.find(kCount); at != std::string_view::npos; at = file.find(kCount, at + 1)) {
    // The nearest "<" before the attribute opens the tag it should belong to.
    const size_t tag = file.rfind('<', at);
    if (tag == std::string_view::npos) continue;
    const size_t name_end = std::min(file.find_first_of(" \t\r\n", tag), at);
    const std::string_view name = file.substr(tag + 1, name_end - tag - 1);
    const bool allocated = name.ends_with("_array") || name == "triangles" || name == "polylist" ||
                           name == "polygons" || name == "lines" || name == "linestrips" || name == "tristrips" ||
                           name == "trifans";
    // A ">" in the name means that the tag was closed before this point, so the match lies in text
    // and is no attribute.
    if (!allocated || name.find('>') != std::string_view::npos) continue;
    uint64_t count = 0;
    const char* digits = file.data() + at + kCount.size();
    const auto [end, error] = std::from_chars(digits, file.data() + file.size(), count);
    // An entry takes at least one byte of text, so a count above the number of bytes cannot be
    // true. Lower counts pass, even if they are wrong.
    if (error != std::errc() || count <= file.size()) continue;
    return "it is damaged: its <" + std::string(name) + "> declares " + std::to_string(count) +
           " entries, more than its " + std::to_string(file.size()) + " bytes can hold";
  }
  return std::nullopt;
}

}  // namespace

// `file` must be the whole file, because its length is what declared sizes are held against. No
// value means no sign of a cut was found, which is also the answer for an unknown format.
std::optional<std::string> CutShortReason(std::span<const uint8_t> file, std::string_view format_id) {
  const std::string_view text = AsText(file);
  if (format_id == "ply") return PlyCutShort(text);
  if (format_id == "stl") return StlCutShort(text);
  if (format_id == "obj") return ObjCutShort(text);
  if (format_id == "3ds") return ThreeDsCutShort(text, text.size());
  if (format_id == "gltf") return GltfCutShort(text);
  if (format_id == "fbx") return FbxCutShort(text);
  if (format_id == "dae") {
    // Text of wider characters is not read here.
    if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0' || static_cast<uint8_t>(text[0]) >= 0xFE)) {
      return std::nullopt;
    }
    // Checked first, so an impossible count is reported as damage even when the root element is
    // unclosed too.
    if (std::optional<std::string> past = ColladaDeclaredPastEnd(text)) return past;
    return ColladaCutShort(text);
  }
  return std::nullopt;
}

// For PLY and 3DS, `start` may be just the file's first bytes, with `size` giving the full length.
// For COLLADA the counts are held against the length of `start`, so it must be the whole text.
std::optional<std::string> DeclaredPastEnd(std::span<const uint8_t> start, uint64_t size, std::string_view format_id) {
  const std::string_view text = AsText(start);
  if (format_id == "3ds") return ThreeDsCutShort(text, size);
  if (format_id == "ply") {
    const std::optional<PlyHeader> header = ReadPlyHeader(text);
    return header ? PlyDeclaredPastEnd(*header, size) : std::nullopt;
  }
  if (format_id == "dae") return ColladaDeclaredPastEnd(text);
  return std::nullopt;
}

// OBJ is judged by its tail alone. STL also needs the start and the size, to tell text from
// binary; a binary STL gets no note.
std::optional<std::string> ReadFileCutShortNote(std::string_view start, std::string_view tail, uint64_t size,
                                                std::string_view format_id) {
  std::optional<std::string> reason;
  if (format_id == "obj") reason = ObjCutShort(tail);
  if (format_id == "stl" && IsTextStl(start, size)) reason = TextStlCutShort(tail);
  if (!reason) return std::nullopt;
  // "it ends early: ..." becomes "The file ends early: ..., and the model may be incomplete."
  reason->replace(0, 2, "The file");
  return *reason + ", and the model may be incomplete.";
}

}  // namespace interchange::detail
