// SketchUp materials arrive from users. Whatever is accepted must hold UTF-8 texts within the limits, and must go
// on into a material file and a credit text without stopping the program.
#include <cstdint>
#include <span>

#include "foundation/text/Utf8.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materialfile/SkmMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = materialfile::ReadSkmMaterial(std::span<const uint8_t>(data, size));
  if (!read) return 0;
  if (!IsValidUtf8(read->name)) __builtin_trap();
  for (const std::string& author : read->credit.authors) {
    if (!IsValidUtf8(author)) __builtin_trap();
  }
  if (read->image && (read->image->data.size() > materialfile::kMaxImageBytes || !(read->image->width > 0.0) ||
                      !(read->image->height > 0.0))) {
    __builtin_trap();
  }
  for (float component : read->color) {
    if (!(component >= 0.0f && component <= 1.0f)) __builtin_trap();
  }
  (void)materialfile::CreditToJsonText(read->credit);
  if (read->name.empty()) read->name = "Unnamed";
  const auto written = materialfile::WriteMaterialFile(*read);
  if (written && !materialfile::ReadMaterialFile(*written)) __builtin_trap();
  return 0;
}
