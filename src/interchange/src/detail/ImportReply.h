// The import worker's reply: what the conversion uses of the scene Assimp read, in a small framed format of our own.
// The worker writes it; the program reads it back as a scene of its own after checking every count, size and index,
// since a worker that went wrong may have written anything.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct aiNode;
struct aiScene;

namespace interchange::detail {

// Bounds on a reply, beyond which the model is refused as too large.
inline constexpr uint64_t kMaxReplyBytes = uint64_t{2} << 30;
inline constexpr uint32_t kMaxReplyText = 4096;
inline constexpr uint32_t kMaxReplyWarnings = 64;
inline constexpr uint32_t kMaxReplyMaterials = 1u << 16;
inline constexpr uint32_t kMaxReplyMeshes = 1u << 20;
inline constexpr uint32_t kMaxReplyPropertyBytes = 2048;

inline constexpr std::string_view kReplyMagic = "QIR1";

enum class ReplyOutcome : uint8_t {
  kScene = 0,
  kReadFailure = 1,  // Assimp refused the file; the message is its reason
  kFailure = 2,      // the read threw
};

// Appends the reply's bytes in pieces to a sink; each piece is valid only during the call.
using ReplySink = std::function<void(std::span<const uint8_t>)>;

// `warnings` are what the file access left out.
void WriteSceneReply(const aiScene& scene, std::span<const std::string> warnings, const ReplySink& sink);
void WriteFailureReply(ReplyOutcome outcome, std::string_view message, const ReplySink& sink);

// A scene rebuilt from a reply; it owns its records and takes them apart without recursion.
class ReceivedScene {
 public:
  ReceivedScene();
  ReceivedScene(ReceivedScene&&) noexcept;
  ReceivedScene& operator=(ReceivedScene&&) noexcept;
  ~ReceivedScene();

  const aiScene& Get() const { return *scene_; }
  aiScene& Get() { return *scene_; }
  // Takes a node of the scene's tree; every node goes through here, so that the tear-down needs no recursion.
  void AdoptNode(aiNode* node) { nodes_.push_back(node); }
  // Takes the corners of one mesh's faces, which then point into them without owning them; returns their start.
  unsigned* AdoptFaceIndices(std::vector<unsigned> indices);

 private:
  void Release() noexcept;
  aiScene* scene_;
  std::vector<aiNode*> nodes_;
  std::vector<std::vector<unsigned>> face_indices_;
};

struct ImportReply {
  ReplyOutcome outcome = ReplyOutcome::kFailure;
  std::string message;  // failures only
  // The file's "UnitScaleFactor" (FBX: centimetres per file unit); 0 when it states no usable one.
  double unit_scale_factor = 0.0;
  std::vector<std::string> warnings;
  std::unique_ptr<ReceivedScene> scene;  // kScene only
};

// Why a reply was not read back: it holds more than the bounds above ("more than 1048576 nodes"), or it is damaged
// ("a face names a missing vertex").
struct ReplyFault {
  bool too_large = false;
  std::string why;
};

// The reply, or why it was not read back.
[[nodiscard]] std::expected<ImportReply, ReplyFault> ReadImportReply(std::span<const uint8_t> bytes);

// "a reply of more than 2048 MiB": why a reply past kMaxReplyBytes is too large.
[[nodiscard]] std::string ReplySizeText();

}  // namespace interchange::detail
