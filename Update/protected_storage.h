#pragma once
// Storage no process of the user can change: the updater runs with administrator rights,
// so it runs only from such storage, and trusts only folders of its own kind there.

#include <windows.h>

#include "write_access.h"

namespace update {

// True when nobody but SYSTEM, Administrators and TrustedInstaller can use a right of
// `role` (write_access.h) on what `object` names (a file or folder handle opened with
// READ_CONTROL). False when its security cannot be read, or its volume keeps no access
// lists. A test build can force the answer (docs/Update.md, "Test builds").
bool OnlyAdministratorsCanWrite(HANDLE object, PathRole role);

// Makes sure the program runs from storage only administrators can change. Windows takes
// DLLs for the program (the manifest's common controls through "Update.exe.local", and,
// without SetDefaultDllDirectories, any DLL) from beside it: a program whose file, or a
// folder on whose path, another process of the user can change (write_access.h) runs a
// copy of itself instead. The copy is made in a new folder of the installer store's kind
// from the very file the program was started from, started with the same command line,
// and waited for; the program then ends with the copy's exit code (or with
// ExitCode::NoProtectedCopy when no copy could be made or started), and the copy and its
// folder are removed. Returns when this process is to go on: it runs from such storage,
// or it is the copy (told so by its starter through a handle that only an elevated
// starter can hand down). Called first thing, before anything of the program loads a DLL
// outside the KnownDLLs, shows a window or uses COM.
void RunFromProtectedStorage();

}  // namespace update
