// Importing a material file or a SketchUp material that the user chose.
#include <fmt/format.h>

#include "foundation/files/RegularFile.h"
#include "foundation/text/AsciiCase.h"
#include "interchange/FileName.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "interchange/materialfile/SkmMaterial.h"

namespace materialfile {

std::expected<MaterialFile, std::string> ImportMaterialFile(const std::filesystem::path& path) {
  const std::string file_name = interchange::DisplayFileName(path);
  const auto bytes = files::ReadRegularFile(path, kMaxImportBytes);
  if (!bytes) {
    // A failed read falls out of the switch to the general message below it.
    switch (bytes.error()) {
      case files::FileReadFailure::kOpen:
        return std::unexpected(fmt::format("Could not open {}.", file_name));
      case files::FileReadFailure::kSize:
        // Shifting by 20 divides by 1,048,576, so the message gives the limit in whole megabytes.
        return std::unexpected(fmt::format("{} is empty or larger than {} MB.", file_name, kMaxImportBytes >> 20));
      case files::FileReadFailure::kRead:
        break;
    }
    return std::unexpected(fmt::format("Could not read {}.", file_name));
  }
  const size_t dot = file_name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : AsciiLower(file_name.substr(dot));
  // The lower-cased extension alone picks the reader: "Oak.SKM" goes to the SketchUp reader, while
  // any other name, or one without a dot, goes to the material file reader.
  auto record = extension == ".skm" ? ReadSkmMaterial(*bytes) : ReadMaterialFile(*bytes);
  if (!record) return std::unexpected(fmt::format("Could not read {}: {}", file_name, record.error()));
  if (record->name.empty()) {
    // "Oak.v2.skm" gives "Oak.v2". Without a dot, substr up to npos keeps the whole name, and
    // ".skm" has an empty stem, so the full file name is used.
    const std::string stem = file_name.substr(0, dot);
    record->name = stem.empty() ? file_name : stem;
  }
  return record;
}

}  // namespace materialfile
