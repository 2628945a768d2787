// The plugin's own data folder: names stay inside it, links are never followed, and its size is bounded.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/files/PathText.h"
#include "host/natives/PluginFileIo.h"
#include "host/natives/PluginNatives.h"
#include "plugins/extensions/PluginFiles.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;
namespace fs = std::filesystem;

namespace {

// Gives a plugin files of its own below the context's data folder. The natives that take a name
// pass it through ResolveDataFile, which checks permission, text, shape and every component for
// links before a path is used. A write also passes CheckFolderRoom, which measures the folder
// afresh each time, since no running total is kept. Listing takes no name, so it checks the
// permission itself. The size bound is 1 GiB, shown as 1024 MiB in the message.
constexpr uint64_t kMaxFolderBytes = uint64_t{1} << 30;
constexpr uint64_t kMaxFolderEntries = 10'000;
// Names with this ending are left out of listings.
constexpr std::string_view kPartialSuffix = ".quarvel-partial";

bool IsLink(const fs::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself, not its target. A missing path is no link, so names
  // of new files pass.
  return fs::is_symlink(fs::symlink_status(path, error));
}

// The data file the name (argument 0) names, after the permission and every check on the way down.
fs::path ResolveDataFile(Call& call, const NativeContext& context, bool create_folders) {
  context.RequirePermission(context.record->granted.files_plugin_data, "files.pluginData");
  std::string name = call.GetString(0);
  if (auto checked = files::CheckPathText(name); !checked) {
    throw ScriptException(ScriptException::kTypeError, checked.error());
  }
  if (context.data_folder.empty()) {
    throw ScriptException(ScriptException::kError, "Quarvel keeps no plugin data in this build");
  }
  if (!extensions::IsSafeRelativePath(name)) {
    throw ScriptException(ScriptException::kTypeError,
                          fmt::format("Data file names are paths inside the plugin's data folder, not '{}'", name));
  }
  if (IsLink(context.data_folder)) {
    throw ScriptException(ScriptException::kTypeError,
                          "The plugin's data folder is a link, which plugins don't follow");
  }
  std::string relative = name;
  // Backslashes become separators, so that a\b.txt is walked as a and then b.txt and the link test
  // sees the folder too.
  std::ranges::replace(relative, '\\', '/');
  fs::path path = context.data_folder;
  // For a/b.txt this tests a, then a/b.txt. Testing only the last path would miss a linked folder
  // on the way, which the system would follow.
  for (const fs::path& component : fs::path(relative)) {
    path /= component;
    if (IsLink(path)) {
      throw ScriptException(
          ScriptException::kTypeError,
          fmt::format("'{}' in the plugin's data folder is a link, which plugins don't follow", name));
    }
  }
  // Folders are made only after every check has passed. Those that exist already are no error.
  if (create_folders) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) throw ScriptException(ScriptException::kError, "Could not create the plugin's data folder");
  }
  return path;
}

// Refuses a write that would take the folder past its size or entry bounds; nothing is written then.
void CheckFolderRoom(const fs::path& folder, const fs::path& target, uint64_t content_bytes) {
  uint64_t entries = 0;
  // The components of the name that the write would add, the file included.
  for (fs::path path = target; path != folder && !path.empty(); path = path.parent_path()) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) ++entries;
  }
  uint64_t bytes = content_bytes;
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(folder, error))) {
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error)) {
      ++entries;
      std::error_code status_error;
      const fs::file_status status = walk->symlink_status(status_error);
      // The target's old bytes are left out because the write replaces them: putting 6 MB over a 5
      // MB file counts 6, not 11. Its entry is counted by this walk, not by the loop above.
      if (!status_error && fs::is_regular_file(status) && walk->path() != target) {
        bytes += walk->file_size(status_error);
      }
      // Past a bound the answer is settled, so the rest of a large folder isn't walked.
      if (entries > kMaxFolderEntries || bytes > kMaxFolderBytes) break;
    }
  }
  // The bounds are inclusive: exactly 10,000 entries still pass.
  if (entries > kMaxFolderEntries || bytes > kMaxFolderBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("A plugin's data folder holds at most {} MiB in {} files and folders",
                                      kMaxFolderBytes >> 20, kMaxFolderEntries));
  }
}

}  // namespace

Value ReadDataFile(Call& call) {
  NativeContext& context = ContextOf(call, "read data files");
  const fs::path path = ResolveDataFile(call, context, false);
  const bool as_bytes = call.GetBoolean(1);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  // Missing files, folders and paths whose status can't be read all give null, not an error.
  if (error || !fs::exists(status) || fs::is_symlink(status) || fs::is_directory(status)) return call.MakeNull();
  return MakeContent(call, ReadFileCapped(path, call.GetString(0)), as_bytes);
}

Value WriteDataFile(Call& call) {
  NativeContext& context = ContextOf(call, "write data files");
  const std::string content = ContentOf(call, 1);
  const fs::path target = ResolveDataFile(call, context, false);
  // The room is checked before any folder is created, so a refused write leaves no empty folders
  // behind. That is why the name is resolved twice: first without creating, then with, which also
  // repeats the link tests just before the write.
  CheckFolderRoom(context.data_folder, target, content.size());
  const fs::path path = ResolveDataFile(call, context, true);
  ReplaceFileAtomically(path, content, call.GetString(0));
  return {};
}

Value RemoveDataFile(Call& call) {
  NativeContext& context = ContextOf(call, "remove data files");
  const fs::path path = ResolveDataFile(call, context, false);
  std::error_code error;
  // remove() takes a file or an empty folder and never follows a link.
  return call.MakeBoolean(fs::remove(path, error) && !error);
}

Value ListDataFiles(Call& call) {
  NativeContext& context = ContextOf(call, "list data files");
  context.RequirePermission(context.record->granted.files_plugin_data, "files.pluginData");
  std::vector<std::string> names;
  std::error_code error;
  const fs::path& folder = context.data_folder;
  // A plugin that has stored nothing yet has no folder and gets an empty array.
  if (!folder.empty() && fs::is_directory(fs::symlink_status(folder, error))) {
    fs::recursive_directory_iterator walk(folder, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
      std::error_code status_error;
      // Folders, links and entries whose status can't be read are skipped.
      if (!fs::is_regular_file(walk->symlink_status(status_error)) || status_error) continue;
      // Names are relative with forward slashes, such as a/b.txt, the form the other natives take.
      std::string name = walk->path().lexically_relative(folder).generic_string();
      std::ranges::replace(name, '\\', '/');
      if (!name.ends_with(kPartialSuffix)) names.push_back(std::move(name));
    }
    // A walk that broke off throws, so that a partial list isn't mistaken for the full one.
    if (error) throw ScriptException(ScriptException::kError, error.message());
  }
  // Directory order is unspecified; sorting makes the result repeatable. The order is by bytes, so
  // B comes before a.
  std::ranges::sort(names);
  std::vector<Value> values;
  values.reserve(names.size());
  for (const std::string& name : names) values.push_back(call.MakeString(name));
  return call.MakeArray(values);
}

}  // namespace plugins::detail
