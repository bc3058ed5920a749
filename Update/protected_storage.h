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

}  // namespace update
