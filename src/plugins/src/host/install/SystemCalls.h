// The system calls of the install transaction, each first offered to the fault hook. They return -1 with errno set
// on failure, as the calls they wrap.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "plugins/host/InstallFaults.h"

namespace plugins::detail {

// The hook's error number for the call (0: make it).
int InjectedFault(InstallCall call);

// Creates a file that must not exist yet, for writing.
int CreateNewFile(const std::filesystem::path& path, InstallCall call);
// Writes all of `bytes`, going on after short writes and interruptions.
int WriteAll(int descriptor, std::string_view bytes, InstallCall call);
int SyncDescriptor(int descriptor, InstallCall call);
// Opens the folder and flushes its entries.
int SyncFolder(const std::filesystem::path& folder, InstallCall call);
int MakeFolder(const std::filesystem::path& path, InstallCall call);
// A rename that fails when the destination exists.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, InstallCall call);

// The system's text for an error number.
std::string ErrorText(int error);
// A path as the messages show it.
std::string PathText(const std::filesystem::path& path);

}  // namespace plugins::detail
