// Widget trees as a plugin may send them, built from the bytes and drawn by the widget renderer in a headless
// interface frame: every kind at any depth up to the plugin manager's 64 levels, numbers that JSON cannot carry
// (not a number, infinities, the extremes), empty and long lists, and the user's pointer moving and pressing over
// them. Nothing may abort, and every change the renderer reports must name a key the tree holds.
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "HeadlessContext.h"
#include "application/extensions/WidgetChange.h"
#include "foundation/image/ImageBitmap.h"
#include "gui/PluginImageCache.h"
#include "gui/PluginWidgets.h"

namespace {

using plugincontract::PluginWidget;

constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 400;

// A cursor over the input: every read takes bytes off the front, so the order of the calls decides
// which byte lands in which field. Reads past the end see zero bytes instead of failing, so the
// builders below need no length checks.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> data) : data_(data) {}
  bool Empty() const { return data_.empty(); }
  uint8_t Byte() {
    if (data_.empty()) return 0;
    const uint8_t value = data_.front();
    data_ = data_.subspan(1);
    return value;
  }
  // Mostly ordinary values, sometimes the ones that break arithmetic.
  double Number() {
    // With the input used up the selector is 0, so every further number is NaN. Selectors 4 to 7
    // give whole numbers from -128 * 16 = -2048 to 127 * 16 = 2032.
    switch (Byte() % 8) {
      case 0:
        return std::numeric_limits<double>::quiet_NaN();
      case 1:
        return (Byte() & 1) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      case 2:
        return (Byte() & 1) ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
      case 3:
        return std::numeric_limits<double>::denorm_min();
      default:
        return (static_cast<double>(Byte()) - 128.0) * static_cast<double>(1 + Byte() % 16);
    }
  }
  float Float() { return static_cast<float>(Number()); }
  std::string Text() {
    // One byte gives a length of 0 to 11, cut to what is left. The text is raw input, so it may
    // hold zero bytes or malformed UTF-8.
    const size_t wanted = Byte() % 12;
    const size_t length = std::min(wanted, data_.size());
    std::string text(reinterpret_cast<const char*>(data_.data()), length);
    data_ = data_.subspan(length);
    return text;
  }
  int32_t Integer() {
    switch (Byte() % 4) {
      case 0:
        return std::numeric_limits<int32_t>::max();
      case 1:
        return std::numeric_limits<int32_t>::min();
      default:
        return static_cast<int32_t>(Byte()) - 64;
    }
  }
  // Gives 0 to limit inclusive, and 0 once the input is used up, which ends the loops that count
  // with it.
  size_t Count(size_t limit) { return Byte() % (limit + 1); }

 private:
  std::span<const uint8_t> data_;
};

plugincontract::PluginColor Color(Bytes& bytes) {
  return {bytes.Float(), bytes.Float(), bytes.Float(), bytes.Float()};
}

std::vector<plugincontract::PluginTreeItem> TreeItems(Bytes& bytes, int depth, size_t& nodes) {
  // The list gets its full size before any item is read, so stopping at the node limit leaves the
  // remaining items with their default values. At kMaxDepth the list is empty and no count byte is
  // read.
  std::vector<plugincontract::PluginTreeItem> items(depth < kMaxDepth ? bytes.Count(3) : 0);
  for (plugincontract::PluginTreeItem& item : items) {
    if (++nodes > kMaxNodes) break;
    item.id = bytes.Text();
    item.label = bytes.Text();
    item.open = bytes.Byte() & 1;
    item.children = TreeItems(bytes, depth + 1, nodes);
  }
  return items;
}

// Declared ahead because Widget and Widgets call each other, one level deeper on each round.
PluginWidget Widget(Bytes& bytes, int depth, size_t& nodes, const std::shared_ptr<const image::ImageBitmap>& image);

std::vector<PluginWidget> Widgets(Bytes& bytes, int depth, size_t& nodes,
                                  const std::shared_ptr<const image::ImageBitmap>& image) {
  std::vector<PluginWidget> widgets;
  if (depth > kMaxDepth) return widgets;
  const size_t count = bytes.Count(depth == 0 ? 8 : 3);
  // The node count is shared by the whole tree, tree items included, so wide and deep inputs are
  // both cut off. The check for empty input avoids padding the tree with widgets made of nothing
  // but zero bytes.
  for (size_t index = 0; index < count && nodes < kMaxNodes && !bytes.Empty(); ++index) {
    widgets.push_back(Widget(bytes, depth, nodes, image));
  }
  return widgets;
}

PluginWidget Widget(Bytes& bytes, int depth, size_t& nodes, const std::shared_ptr<const image::ImageBitmap>& image) {
  ++nodes;
  // Every field is filled whatever the kind, so the renderer also meets values that do not belong
  // to the kind it draws.
  PluginWidget widget;
  widget.kind = static_cast<plugincontract::WidgetKind>(bytes.Byte() % 31);
  widget.key = bytes.Text();
  widget.label = bytes.Text();
  widget.text = bytes.Text();
  widget.number = bytes.Number();
  // The low four bits are plain switches and the high four decide whether an optional field is
  // read at all. For example 49 = 32 + 16 + 1 sets flag, min and max, but no tip or error. Both
  // bounds are independent numbers, so min may exceed max or be NaN.
  const uint8_t flags = bytes.Byte();
  widget.flag = flags & 1;
  widget.alpha = flags & 2;
  widget.disabled = flags & 4;
  widget.activates = flags & 8;
  if (flags & 16) widget.min = bytes.Number();
  if (flags & 32) widget.max = bytes.Number();
  widget.index = bytes.Integer();
  widget.decimals = bytes.Integer();
  widget.hint = bytes.Text();
  widget.tone = static_cast<plugincontract::TextTone>(bytes.Byte() % 7);
  if (flags & 64) widget.tip = bytes.Text();
  if (flags & 128) widget.error = bytes.Text();
  for (size_t count = bytes.Count(4); count > 0; --count) widget.choices.push_back(bytes.Text());
  for (size_t count = bytes.Count(3); count > 0; --count) widget.swatches.push_back(Color(bytes));
  widget.color = Color(bytes);
  widget.items = TreeItems(bytes, depth, nodes);
  for (size_t count = bytes.Count(3); count > 0; --count) {
    widget.columns.push_back({.title = bytes.Text(), .numeric = (bytes.Byte() & 1) != 0});
  }
  // Rows choose their cell count without regard to the columns: a row may have four cells under
  // one column, or none under three.
  for (size_t count = bytes.Count(5); count > 0; --count) {
    plugincontract::PluginTableRow row{.id = bytes.Text()};
    for (size_t cells = bytes.Count(4); cells > 0; --cells) row.cells.push_back(bytes.Text());
    widget.rows.push_back(std::move(row));
  }
  for (size_t count = bytes.Count(2); count > 0; --count) widget.selection.push_back(bytes.Text());
  for (size_t count = bytes.Count(3); count > 0; --count) {
    // Braced initializers are evaluated left to right, so the bytes are taken in the order the
    // fields are written here.
    plugincontract::PluginWidgetItem shape{.kind = static_cast<plugincontract::CanvasShapeKind>(bytes.Byte() % 6),
                                           .id = bytes.Text(),
                                           .radius = bytes.Float(),
                                           .text = bytes.Text(),
                                           .width = bytes.Float()};
    for (size_t points = bytes.Count(4); points > 0; --points) shape.points.push_back({bytes.Float(), bytes.Float()});
    if (bytes.Byte() & 1) shape.stroke = Color(bytes);
    if (bytes.Byte() & 1) shape.fill = Color(bytes);
    widget.shapes.push_back(std::move(shape));
  }
  if (bytes.Byte() & 1) widget.image = image;
  // The order of the arguments matters: std::max returns its first one when the comparison is
  // false, so NaN becomes 0 here, as negative values do. Positive infinity still gets through.
  widget.width = std::max(0.0f, bytes.Float());
  widget.height = std::max(0.0f, bytes.Float());
  // The manager keeps what it reads at most 64 levels deep; a long first byte run reaches that depth.
  widget.children = Widgets(bytes, depth + 1, nodes, image);
  return widget;
}

void CollectKeys(std::span<const PluginWidget> widgets, std::set<std::string>& keys) {
  for (const PluginWidget& widget : widgets) {
    // Empty and repeated keys go in too, so a change with an empty key is accepted only if some
    // widget has one.
    keys.insert(widget.key);
    CollectKeys(widget.children, keys);
  }
}

// Creates no texture and hands out ids counting up from 1, so no two uploads share one.
struct NullUploader final : gui::TextureUploader {
  std::optional<gui::TextureId> Upload(const image::ImageBitmap&) override { return next++; }
  void Release(gui::TextureId) override {}
  gui::TextureId next = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The context, uploader and cache are static and outlive a single input. The uploader is
  // declared before the cache that is given its address, so it is also destroyed after it.
  static ImGuiContext* context = gui_test::CreateHeadlessContext({800, 600});
  ImGui::SetCurrentContext(context);
  static NullUploader uploader;
  static gui::PluginImageCache cache(&uploader);
  gui::SetCurrentPluginImageCache(&cache);
  // Two pixels by one at four bytes each need exactly these 8 bytes. All widgets with an image
  // share this one bitmap.
  const auto image = std::make_shared<const image::ImageBitmap>(image::ImageBitmap{2, 1, std::vector<uint8_t>(8, 9)});

  Bytes bytes({data, size});
  size_t nodes = 0;
  const std::vector<PluginWidget> tree = Widgets(bytes, 0, nodes, image);
  std::set<std::string> keys;
  CollectKeys(tree, keys);
  const units::UnitSettings units;
  ImGuiIO& io = ImGui::GetIO();
  // A few frames with the pointer pressing and moving across the content.
  for (int frame = 0; frame < 4; ++frame) {
    // Reaches at most 255 * 3 = 765 by 255 * 2 = 510, so the pointer stays within the 780 by 580
    // window set below.
    io.MousePos = {static_cast<float>(bytes.Byte()) * 3.0f, static_cast<float>(bytes.Byte()) * 2.0f};
    io.MouseDown[0] = (bytes.Byte() & 1) != 0;
    io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = frame == 3;
    // Passed as a C string, so the typed text ends at its first zero byte.
    io.AddInputCharactersUTF8(bytes.Text().c_str());
    ImGui::NewFrame();
    cache.Sweep();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({780, 580});
    ImGui::Begin("Surface");
    gui::PluginWidgetChanges changes;
    gui::DrawPluginWidgetList(tree, units, changes);
    ImGui::End();
    ImGui::Render();
    for (const extensions::WidgetChange& change : changes) {
      if (!keys.contains(change.key)) __builtin_trap();
    }
  }
  // The last frame leaves Enter down and perhaps the button too. The context is reused, so without
  // this release the next input would start with them held and its result would depend on the run
  // before.
  io.MouseDown[0] = false;
  io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = false;
  return 0;
}
