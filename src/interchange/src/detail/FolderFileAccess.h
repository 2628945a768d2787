// The only file access the mesh importer gets: regular files inside the model's own folder, found after resolving
// links and "..", opened without blocking and read within their size. Whatever else a file refers to is refused and
// remembered, so the import can say what it left out.
#pragma once

#include <assimp/IOSystem.hpp>
#include <filesystem>
#include <string>
#include <vector>

namespace interchange::detail {

// Files larger than this are not opened.
inline constexpr uint64_t kMaxImportFileBytes = uint64_t{4} << 30;

class FolderFileAccess : public Assimp::IOSystem {
 public:
  // `model` is the file the user chose; its folder (after resolving links) bounds every later open.
  explicit FolderFileAccess(const std::filesystem::path& model);

  // The model's resolved path, which the importer is given, so the names it builds start with the folder.
  const std::string& ModelPath() const { return model_; }
  // Resolved paths opened, in order.
  const std::vector<std::string>& Opened() const { return opened_; }
  struct Refusal {
    // As the file names it: relative to the folder where the importer's name starts with it.
    std::string name;
    // Outside the folder, rather than inside it but not a regular file of a size that is read.
    bool outside = false;
  };
  // Names the importer tried to open that lead to something outside the folder or other than a regular file, in
  // order, one for each thing they lead to. (Names of files that do not exist are left out, and so are the names the
  // importer only asks about: it probes for other spellings of a name it could not open.)
  const std::vector<Refusal>& Refused() const { return refused_; }
  // The sentence saying that the refused file was not read.
  static std::string RefusalSentence(const Refusal& refusal);
  // The text with the folder left out of every path in it, for messages; the folder itself becomes ".".
  std::string WithoutFolder(std::string text) const;

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;

 private:
  // The resolved path of a regular file inside the folder; empty when the name leads anywhere else.
  std::string Resolve(const std::string& name) const;
  void Refuse(const std::string& name);

  std::string folder_;  // resolved, without a trailing slash
  std::string model_;
  std::vector<std::string> opened_;
  std::vector<Refusal> refused_;
  std::vector<std::string> refused_paths_;  // resolved, one for each refusal
};

}  // namespace interchange::detail
