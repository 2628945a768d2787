// Importing one mesh file through the Assimp worker process.
#include "interchange/MeshImport.h"

#include <array>
#include <exception>
#include <string>

#include "detail/ImportWorkerProcess.h"
#include "interchange/AssimpSceneConversion.h"
#include "interchange/FileName.h"

namespace interchange {
namespace {

constexpr std::array<double, 5> kMetresPerUnit{0.001, 0.01, 1.0, 0.0254, 0.3048};

// `stated_unit` is the file's own unit in centimetres per file unit (FBX), 0 when it states none.
cgmath::Affine3<double> FileToModel(double stated_unit, const MeshImportFormat& format,
                                    const MeshImportOptions& options) {
  double m = 1.0;
  if (format.id == "fbx") {
    m = (stated_unit > 0.0 ? stated_unit : 1.0) * 0.01;
  } else if (format.offers_units && options.units >= 0 && options.units < 5) {
    m = kMetresPerUnit[options.units];
  }
  if (format.offers_up_axis && options.up_axis != 0) return cgmath::Affine3<double>::Scaling(m, m, m);
  // The file's +Y becomes the model's +Z, its +Z the model's -Y.
  return {{m, 0, 0}, {0, 0, m}, {0, -m, 0}, {}};
}

// Assimp's texts quote the path it was given; messages name only the file.
std::string WithoutFolder(std::string text, const std::filesystem::path& path, const std::string& name) {
  const std::string& full = path.native();
  if (full.empty() || full == name) return text;
  for (size_t at = text.find(full); at != std::string::npos; at = text.find(full, at + name.size())) {
    text.replace(at, full.size(), name);
  }
  return text;
}

std::string WorkerStopReason(const detail::WorkerFailure& failure, const MeshImportControl& control) {
  switch (failure.stop) {
    case detail::WorkerStop::kUnavailable:
      return "the importer could not be started (" + failure.detail + ")";
    case detail::WorkerStop::kTimedOut:
      return "the importer took longer than " + std::to_string(control.time_limit.count()) + " s and was stopped";
    case detail::WorkerStop::kCancelled:
      return "the import was cancelled";
    case detail::WorkerStop::kDamaged:
      return "the importer's reply is damaged (" + failure.detail + ")";
    case detail::WorkerStop::kTooLarge:
      return "the model is too large to import (" + failure.detail + ")";
    case detail::WorkerStop::kCrashed:
      break;
  }
  return "the importer stopped unexpectedly";
}

// The model of a whole reply, or the refusal its outcome or the conversion gives.
std::expected<ImportedModel, ImportError> Convert(const detail::ImportReply& reply, const std::filesystem::path& path,
                                                  const std::string& name, const MeshImportFormat& format,
                                                  const MeshImportOptions& options, std::string_view component_name) {
  if (reply.outcome == detail::ReplyOutcome::kReadFailure) {
    return std::unexpected(
        ImportError{1, "failed to read '" + name + "': " + WithoutFolder(reply.message, path, name)});
  }
  if (reply.outcome == detail::ReplyOutcome::kFailure) {
    return std::unexpected(
        ImportError{1, "failed to import '" + name + "': " + WithoutFolder(reply.message, path, name)});
  }
  try {
    const bool stl = format.id == "stl";
    auto converted = ConvertAssimpScene(reply.scene->Get(), FileToModel(reply.unit_scale_factor, format, options),
                                        options, !stl, component_name);
    if (!converted) {
      return std::unexpected(
          ImportError{converted.error().kind, "failed to import '" + name + "': " + converted.error().message});
    }
    for (const std::string& warning : reply.warnings) converted->warnings.push_back({2, warning});
    return converted;
  } catch (const std::exception& error) {
    return std::unexpected(ImportError{1, "failed to import '" + name + "': " + error.what()});
  }
}

}  // namespace

std::expected<ImportedModel, ImportError> ImportWithAssimp(const std::filesystem::path& path,
                                                           const MeshImportOptions& options,
                                                           std::string_view component_name,
                                                           const MeshImportControl& control) {
  const std::string name = DisplayFileName(path);
  const MeshImportFormat* format = FindMeshImportFormat(path);
  if (format == nullptr) return std::unexpected(ImportError{0, "'" + name + "' is not a mesh format Quarvel reads"});
  auto received = detail::ReceiveImportReply(path, format->id, control);
  if (!received) {
    return std::unexpected(
        ImportError{1, "failed to read '" + name + "': " + WorkerStopReason(received.error(), control)});
  }
  // The worker gives back the memory of its read while its reply is converted; only a worker that then ended well
  // has its reply count.
  std::expected<ImportedModel, ImportError> converted =
      Convert(received->reply, path, name, *format, options, component_name);
  if (auto ended = received->worker.Wait(); !ended) {
    // A stop the conversion saw too ends the import with the conversion's own refusal.
    if (ended.error().stop != detail::WorkerStop::kCancelled || converted) {
      return std::unexpected(
          ImportError{1, "failed to read '" + name + "': " + WorkerStopReason(ended.error(), control)});
    }
  }
  return converted;
}

}  // namespace interchange
