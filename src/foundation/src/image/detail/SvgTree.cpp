// Reading SVG text into librsvg's form and the shapes the raster options adjust, within a work bound.
#include "image/detail/SvgTree.h"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <span>
#include <unordered_map>

namespace image::detail {
namespace {

struct XmlDocRelease {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocRelease>;

std::string_view XmlName(const xmlNode* node) {
  return reinterpret_cast<const char*>(node->name);
}

std::optional<std::string> XmlAttribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

void SetXmlAttribute(xmlNode* node, const char* name, const std::string& value) {
  xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

constexpr std::array<std::string_view, 7> kShapes = {"path", "rect",     "circle", "ellipse",
                                                     "line", "polyline", "polygon"};
constexpr std::array<std::string_view, 4> kContainers = {"svg", "g", "a", "switch"};
// Drawn content that could not be classified shape by shape, and style sheets the shapes' properties ignore.
constexpr std::array<std::string_view, 8> kDropped = {"style",         "text",   "image", "use",
                                                      "foreignObject", "iframe", "video", "audio"};
constexpr std::array<std::string_view, 9> kPaintProperties = {
    "fill", "stroke", "color", "fill-opacity", "stroke-opacity", "stroke-width", "opacity", "visibility", "display"};

SvgDeclarations ElementDeclarations(xmlNode* node) {
  SvgDeclarations declarations;
  for (const std::string_view name : kPaintProperties) {
    if (auto value = XmlAttribute(node, std::string(name).c_str())) declarations.emplace_back(name, std::move(*value));
  }
  if (const auto style = XmlAttribute(node, "style")) {
    for (auto& declaration : ParseStyleAttribute(*style)) declarations.push_back(std::move(declaration));
  }
  return declarations;
}

// Past this much work of writing out entity references in all (a byte of text or a node walked costs one), a
// document is refused. Each reference is written out in full and references nest, so a few kilobytes of
// declarations can stand for gigabytes of text or of empty references.
constexpr size_t kMaxEntityWork = size_t{1} << 20;

// Replaces every entity reference by the text it stands for, in attribute values and content alike, so that the
// document no longer needs its type declaration. Markup inside an entity becomes plain text: it was never read as
// shapes here either. The work of each reference is measured before it is written out, each entity's once.
class EntityInliner {
 public:
  explicit EntityInliner(xmlDoc* document) : document_(document) {}

  // False, with the references from there on left in place, once the work would pass kMaxEntityWork.
  [[nodiscard]] bool Inline(xmlNode* node) {
    for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      bool has_reference = false;
      for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
        if (part->type != XML_ENTITY_REF_NODE) continue;
        if (!Spend(part)) return false;
        has_reference = true;
      }
      if (!has_reference) continue;
      std::string value;
      AppendText(attribute->children, value);
      // Setting an existing attribute keeps its record and replaces its children with plain text.
      xmlSetNsProp(node, attribute->ns, attribute->name, reinterpret_cast<const xmlChar*>(value.c_str()));
    }
    xmlNode* child = node->children;
    while (child != nullptr) {
      xmlNode* next = child->next;
      if (child->type == XML_ENTITY_REF_NODE) {
        if (!Spend(child)) return false;
        std::string content;
        if (const xmlEntity* entity = xmlGetDocEntity(document_, child->name)) AppendText(entity->children, content);
        xmlNode* text = xmlNewDocTextLen(document_, reinterpret_cast<const xmlChar*>(content.data()),
                                         static_cast<int>(content.size()));
        xmlReplaceNode(child, text);
        xmlFreeNode(child);
      } else if (child->type == XML_ELEMENT_NODE) {
        if (!Inline(child)) return false;
      }
      child = next;
    }
    return true;
  }

 private:
  static size_t Add(size_t first, size_t second) { return std::min(first + second, kMaxEntityWork + 1); }

  bool Spend(const xmlNode* reference) {
    spent_ = Add(spent_, EntityWork(reference));
    return spent_ <= kMaxEntityWork;
  }

  // The work of writing the reference out, at most kMaxEntityWork + 1.
  size_t EntityWork(const xmlNode* reference) {
    const xmlEntity* entity = xmlGetDocEntity(document_, reference->name);
    if (entity == nullptr) return 0;
    const auto [known, inserted] = work_.try_emplace(entity, kMaxEntityWork + 1);
    // A reference met again while its own work is being measured counts as too much.
    if (!inserted) return known->second;
    const size_t work = ListWork(entity->children);
    work_[entity] = work;
    return work;
  }

  size_t ListWork(const xmlNode* node) {
    size_t work = 0;
    for (; node != nullptr && work <= kMaxEntityWork; node = node->next) {
      work = Add(work, 1);
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        work = Add(work, static_cast<size_t>(xmlStrlen(node->content)));
      } else if (node->type == XML_ENTITY_REF_NODE) {
        work = Add(work, EntityWork(node));
      } else if (node->type == XML_ELEMENT_NODE) {
        work = Add(work, ListWork(node->children));
      }
    }
    return work;
  }

  // The text of the nodes, with references written out and the text inside elements, as libxml2 gathers content.
  void AppendText(const xmlNode* node, std::string& text) const {
    for (; node != nullptr; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content != nullptr) text += reinterpret_cast<const char*>(node->content);
      } else if (node->type == XML_ENTITY_REF_NODE) {
        if (const xmlEntity* entity = xmlGetDocEntity(document_, node->name)) AppendText(entity->children, text);
      } else if (node->type == XML_ELEMENT_NODE) {
        AppendText(node->children, text);
      }
    }
  }

  xmlDoc* document_;
  std::unordered_map<const xmlEntity*, size_t> work_;
  size_t spent_ = 0;
};

// Takes out the dropped elements wherever they are, inside definitions, patterns, masks and markers too: librsvg
// draws those wherever they are referenced from.
void RemoveDroppedContent(xmlNode* element) {
  xmlNode* child = element->children;
  while (child != nullptr) {
    xmlNode* next = child->next;
    if (child->type == XML_ELEMENT_NODE) {
      if (IsOneOf(XmlName(child), kDropped)) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      } else {
        RemoveDroppedContent(child);
      }
    }
    child = next;
  }
}

class TreeReader {
 public:
  std::vector<SvgShape> shapes;

  void Visit(xmlNode* element, const SvgInheritedStyle& parent, double parent_opacity, bool parent_hidden) {
    const SvgElementStyle style = ApplyDeclarations(parent, ElementDeclarations(element));
    const double opacity = parent_opacity * style.opacity;
    const bool display_hidden = parent_hidden || style.display_none;
    const std::string_view name = XmlName(element);
    if (IsOneOf(name, kShapes)) {
      AddShape(element, style.inherited, opacity, display_hidden);
      return;
    }
    if (!IsOneOf(name, kContainers)) return;
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) Visit(child, style.inherited, opacity, display_hidden);
    }
  }

 private:
  void AddShape(xmlNode* element, const SvgInheritedStyle& style, double opacity, bool display_hidden) {
    const size_t index = shapes.size();
    SvgShape shape;
    shape.style_class = fmt::format("quarvel-shape-{}", index);
    const auto classes = XmlAttribute(element, "class");
    SetXmlAttribute(element, "class", classes ? *classes + " " + shape.style_class : shape.style_class);
    if (auto id = XmlAttribute(element, "id"); id && !id->empty()) {
      shape.id = std::move(*id);
    } else {
      shape.id = shape.style_class;
      SetXmlAttribute(element, "id", shape.id);
    }
    shape.fill = ResolvePaint(style.fill, style.color);
    shape.stroke = ResolvePaint(style.stroke, style.color);
    shape.fill_opacity = style.fill_opacity;
    shape.stroke_opacity = style.stroke_opacity;
    shape.opacity = opacity;
    shape.stroke_width = style.stroke_width;
    shape.visible = !display_hidden && !style.visibility_hidden;
    shapes.push_back(std::move(shape));
  }
};

}  // namespace

std::optional<SvgTree> ReadSvgTree(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  // Nothing is fetched from outside: the text alone makes the document.
  XmlDocPtr document(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!document) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || XmlName(root) != "svg") return std::nullopt;
  if (!EntityInliner(document.get()).Inline(root)) return std::nullopt;
  if (xmlDtd* declarations = xmlGetIntSubset(document.get())) {
    xmlUnlinkNode(reinterpret_cast<xmlNode*>(declarations));
    xmlFreeDtd(declarations);
  }
  RemoveDroppedContent(root);
  TreeReader reader;
  reader.Visit(root, SvgInheritedStyle{}, 1.0, false);
  xmlChar* buffer = nullptr;
  int length = 0;
  xmlDocDumpMemory(document.get(), &buffer, &length);
  if (buffer == nullptr) return std::nullopt;
  SvgTree tree{std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length)),
               std::move(reader.shapes)};
  xmlFree(buffer);
  return tree;
}

}  // namespace image::detail
