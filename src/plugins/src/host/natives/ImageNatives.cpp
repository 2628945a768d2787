// A plugin's images: made from encoded files or raw pixels, held under ids, bounded in bytes and pixels.
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/ImageBitmap.h"
#include "foundation/image/ImageDecode.h"
#include "foundation/image/PngEncode.h"
#include "host/natives/PluginNatives.h"
#include "plugins/extensions/PluginFiles.h"
#include "plugins/host/ReadPluginFile.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

// Applies to the encoded bytes of one PNG or JPEG. LoadImage passes the same figure to
// ReadPluginFile, so a file and a byte array meet the same limit.
constexpr uint64_t kMaxEncodedBytes = 67'108'864;
// Counts pixels over all images the plugin holds, not per image. One image of 8192 by 8192 is
// 67,108,864 pixels and uses it up alone.
constexpr uint64_t kMaxPluginPixels = 67'108'864;
// Bounds each side by itself; the product still has to pass the pixel budget. 16384 by 4096 just
// fits, while 16384 by 16384 passes this check and fails CheckImageBudget.
constexpr double kMaxPixelSide = 16'384;

// `pixels` comes in as the size of the image to be added and grows by each image already held, so
// the sum is what the plugin would hold afterwards. Reaching the limit exactly is allowed. Nothing
// is reserved: the caller must add the image before another check can count it.
void CheckImageBudget(const PluginRuntime& runtime, uint64_t pixels) {
  for (const auto& [id, bitmap] : runtime.images) {
    // Both sides are widened before multiplying, so the product is formed in 64 bits.
    pixels += static_cast<uint64_t>(bitmap->width) * static_cast<uint64_t>(bitmap->height);
  }
  if (pixels > kMaxPluginPixels) {
    throw ScriptException(
        ScriptException::kRangeError,
        fmt::format("A plugin's images may hold at most {} pixels together; dispose of images it no longer draws",
                    kMaxPluginPixels));
  }
}

// The single place where an image enters the plugin's map, whether it was decoded or built from
// pixels. The script gets back an array of id, width and height, in that order.
Value AddImage(Call& call, NativeContext& context, image::ImageBitmap bitmap) {
  PluginRuntime& runtime = context.record->runtime;
  // Comes before the serial, the revision and the map are touched, so a refused image changes none
  // of them.
  CheckImageBudget(runtime, static_cast<uint64_t>(bitmap.width) * static_cast<uint64_t>(bitmap.height));
  // The serial is only counted up here and disposing doesn't lower it, so a disposed image's id
  // isn't handed to the next one.
  const std::string id = std::to_string(++context.image_serial);
  ++runtime.image_revision;
  const double width = bitmap.width;
  const double height = bitmap.height;
  // The bitmap is held as shared and const: whoever copied the pointer keeps valid, unchanging
  // pixels even after DisposeImage erases the entry.
  runtime.images.insert_or_assign(id, std::make_shared<const image::ImageBitmap>(std::move(bitmap)));
  const Value items[] = {call.MakeString(id), call.MakeNumber(width), call.MakeNumber(height)};
  return call.MakeArray(items);
}

// Shared by CreateImage and LoadImage; `what` opens the error messages, so it has to read as the
// subject of a sentence. The checks run from cheap to costly: encoded length, size from the
// image's header, pixel budget, then the full decode.
Value AddEncodedImage(Call& call, NativeContext& context, std::span<const uint8_t> bytes, std::string_view what) {
  if (bytes.size() > kMaxEncodedBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("{} is larger than {} bytes", what, kMaxEncodedBytes));
  }
  // Returns the exception instead of throwing it, so that a failed size reading and a failed
  // decode give the script the same message.
  const auto unreadable = [&] {
    return ScriptException(ScriptException::kTypeError,
                           fmt::format("{} is not a PNG or JPEG image Quarvel can read", what));
  };
  const std::optional<image::ImageSize> size = image::ReadImageSize(bytes);
  if (!size) throw unreadable();
  // The budget is checked before any pixel memory is spent on decoding.
  CheckImageBudget(context.record->runtime, static_cast<uint64_t>(size->width) * static_cast<uint64_t>(size->height));
  std::expected<image::ImageBitmap, image::DecodeError> decoded = image::DecodeRgba8(bytes);
  if (!decoded) throw unreadable();
  // AddImage checks the budget again, this time with the sides of the bitmap that was really
  // decoded.
  return AddImage(call, context, std::move(*decoded));
}

// Argument 0 is the id. The reference points into the plugin's map rather than at a copy, so it
// must be used before the entry can be erased. An id that was never handed out ends in the same
// ReferenceError as a disposed one.
const image::ImageBitmap& ImageById(Call& call, const NativeContext& context) {
  const std::string id = call.GetString(0);
  const auto& images = context.record->runtime.images;
  const auto found = images.find(id);
  if (found == images.end()) throw ScriptException(ScriptException::kReferenceError, "This image was disposed of");
  return *found->second;
}

// Guards the casts to int32_t in CreateImageFromPixels: what passes converts exactly. 640 passes;
// 0, 1.5, 16385, NaN and infinity don't.
bool IsPixelSide(double side) {
  return std::isfinite(side) && side >= 1 && side <= kMaxPixelSide && std::floor(side) == side;
}

}  // namespace

Value CreateImage(Call& call) {
  NativeContext& context = ContextOf(call, "create images");
  const std::vector<uint8_t> bytes = call.GetBytes(0);
  return AddEncodedImage(call, context, bytes, "The image");
}

Value CreateImageFromPixels(Call& call) {
  NativeContext& context = ContextOf(call, "create images");
  const double width = call.GetNumber(0);
  const double height = call.GetNumber(1);
  if (!IsPixelSide(width) || !IsPixelSide(height)) {
    throw ScriptException(ScriptException::kRangeError,
                          "An image's width and height are whole numbers of pixels from 1 to 16384");
  }
  image::ImageBitmap bitmap{static_cast<int32_t>(width), static_cast<int32_t>(height), call.GetBytes(2)};
  // Four bytes per pixel, and the length must match exactly: 2 by 3 pixels need 24 bytes, so 23
  // and 25 are both refused. Readers of the bitmap can then rely on its sides to index the pixels.
  const uint64_t needed = static_cast<uint64_t>(bitmap.width) * static_cast<uint64_t>(bitmap.height) * 4;
  if (bitmap.pixels.size() != needed) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("An image of {} by {} pixels needs {} bytes of RGBA, not {}", bitmap.width,
                                      bitmap.height, needed, bitmap.pixels.size()));
  }
  return AddImage(call, context, std::move(bitmap));
}

Value ImagePixels(Call& call) {
  const NativeContext& context = ContextOf(call, "read images");
  return call.MakeBytes(ImageById(call, context).pixels);
}

Value EncodeImagePng(Call& call) {
  const NativeContext& context = ContextOf(call, "encode images");
  std::expected<std::vector<uint8_t>, std::string> png = image::EncodePng(ImageById(call, context));
  if (!png) throw ScriptException(ScriptException::kError, "Could not encode the image: " + png.error());
  return call.MakeBytes(*png);
}

// The path is checked before the disk is touched, and from there the file's bytes go through the
// same steps as those given to CreateImage.
Value LoadImage(Call& call) {
  NativeContext& context = ContextOf(call, "load images");
  const std::string path = call.GetString(0);
  if (!extensions::IsSafeRelativePath(path)) {
    throw ScriptException(ScriptException::kTypeError,
                          fmt::format("Images must be files inside the plugin folder, not '{}'", path));
  }
  const std::string bytes = ReadPluginFile(context, path, kMaxEncodedBytes, fmt::format("image '{}'", path));
  // The span only views `bytes`, which therefore has to outlive the decoding; as a local of this
  // function it does.
  return AddEncodedImage(call, context, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                         fmt::format("The image '{}'", path));
}

// An id that isn't held is ignored, so disposing twice raises no error; the revision goes up
// either way.
Value DisposeImage(Call& call) {
  NativeContext& context = ContextOf(call, "dispose of images");
  const std::string id = call.GetString(0);
  PluginRuntime& runtime = context.record->runtime;
  ++runtime.image_revision;
  if (const auto found = runtime.images.find(id); found != runtime.images.end()) runtime.images.erase(found);
  return {};
}

}  // namespace plugins::detail
