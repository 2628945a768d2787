// A seam for tests of the install transaction: each system call it makes first asks the hook, which can fail it
// with an error number or end the process there, as a crash or power cut would.
#pragma once

#include <cstdint>
#include <functional>

namespace plugins {

enum class InstallCall : int32_t {
  kLock = 0,         // open and lock ".quarvel-install.lock"
  kMakeStaging,      // create the staging folder
  kCreateFile,       // create a staged file (O_EXCL)
  kWriteFile,        // write a staged file's bytes
  kSyncFile,         // flush a staged file
  kSyncStaging,      // flush the staging folder and its folders
  kCreateJournal,    // create the journal (O_EXCL)
  kWriteJournal,     // write the journal's text
  kSyncJournal,      // flush the journal and the plugins folder
  kRenameAside,      // move the earlier folder aside
  kRenameIntoPlace,  // move the staging folder into place
  kRenameBack,       // put the earlier folder back
  kSyncAfterSwap,    // flush the plugins folder after the swap
};

// The error number to fail the call with, or 0 to make it. Empty: every call is made.
using InstallFaultHook = std::function<int(InstallCall)>;
void SetInstallFaultHook(InstallFaultHook hook);

}  // namespace plugins
