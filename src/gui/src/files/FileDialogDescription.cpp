// How each kind of file dialog shows: title, filter, confirm button, extension, replace question.
#include "gui/FileDialogDescription.h"

#include "files/detail/FileFilter.h"
#include "foundation/text/AsciiCase.h"

namespace gui {
namespace {

// Turns a dialog request into the fixed texts and rules the dialog works with, chosen by the
// request's kind. Filters are written as comma-separated groups of a label and its extensions in
// braces. Built-in kinds bring their own title and filter, while the generic import and the plugin
// kinds take both from the request, with this filter standing in for an empty one.
constexpr char kAllFiles[] = "All files{.*}";

std::string RequestFilter(const FileDialogRequest& request) {
  return request.filter.empty() ? std::string(kAllFiles) : request.filter;
}

// The comparison ignores case: "Shot.JPG" is lowered to "shot.jpg" and counts as JPEG. An empty
// name does not.
bool SuggestsJpeg(const FileDialogRequest& request) {
  const std::string name = AsciiLower(request.defaultName.native());
  return name.ends_with(".jpg") || name.ends_with(".jpeg");
}

}  // namespace

// The values stand in the order title, filter, confirm label, default extension and whether to ask
// before replacing a file. An empty extension means that no fixed one is added to a typed name.
FileDialogDescription DescribeFileDialog(const FileDialogRequest& request) {
  using enum FileDialogKind;
  switch (request.kind) {
    case kOpenModel:
      // The first group joins both formats so that they can be listed together; the other two
      // narrow the list to one format.
      return {"Open model", "Models{.qrvl,.skp},Quarvel project{.qrvl},SketchUp model{.skp}", "Open", {}, false};
    case kSaveProject:
      return {"Save project as", "Quarvel project{.qrvl}", "Save", ".qrvl", false};
    case kImportModel:
      return {request.title, RequestFilter(request), "Import", {}, false};
    case kExportImage:
      // The format of the suggested name decides which group comes first: "shot.jpeg" puts JPEG
      // before PNG, and a name without an extension puts PNG first.
      return {
          "Export image",
          SuggestsJpeg(request) ? "JPEG image{.jpg,.jpeg},PNG image{.png}" : "PNG image{.png},JPEG image{.jpg,.jpeg}",
          "Export", ".png", true};
    case kExportAnimation:
      return {"Export animation", "GIF animation{.gif}", "Export", ".gif", true};
    case kExportGltf:
      return {"Export glTF", "glTF binary{.glb},glTF embedded{.gltf}", "Export", ".glb", true};
    case kRunScript:
      return {"Run script", "JavaScript{.js,.mjs}", "Run", {}, false};
    case kChooseTexture:
      return {"Choose image texture", "Images{.png,.jpg,.jpeg,.bmp}", "Open", {}, false};
    case kImportMaterial:
      return {"Import material",
              "Materials{.qvmat,.skm},Quarvel material{.qvmat},SketchUp material{.skm}",
              "Import",
              {},
              false};
    case kExportMaterial:
      return {"Export material", "Quarvel material{.qvmat}", "Export", ".qvmat", true};
    case kOpenScript:
      return {"Open script", "JavaScript{.js,.mjs}", "Open", {}, false};
    case kSaveScript:
      return {"Save script as", "JavaScript{.js,.mjs}", "Save", ".js", true};
    case kPluginOpen:
      return {request.title, RequestFilter(request), "Open", {}, false};
    case kPluginSave:
      // There is no fixed extension here, because the dialog takes a missing one from the filter
      // group the user selected.
      return {request.title, RequestFilter(request), "Save", {}, true};
    case kPluginImport:
      return {request.title, RequestFilter(request), "Import", {}, false};
    case kPluginExport:
      return {request.title, RequestFilter(request), "Export", {}, true};
    case kInstallPlugin:
      return {"Install plugin", "Plugin archive or plugin.json{.zip,.json}", "Open", {}, false};
  }
  // Reached just for a value that no case names. The filter has no braces, so it offers no
  // labelled group to take an extension from.
  return {"Select file", ".*", "OK", {}, false};
}

}  // namespace gui
