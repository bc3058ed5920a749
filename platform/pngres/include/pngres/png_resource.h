#pragma once
// Pictures from a module's own "PNG" resources. A static library: each program or DLL
// that links it carries its own copy, and "own" means that module (appframe's resource
// module), never the process's main program.

#include <windows.h>

#include "wincore/gdiplus.h"

// Loads the "PNG" resource `id` of the calling module into a new GDI+ image. True and
// *out set on success, even when the bytes do not decode (the image then carries a
// failed status and draws nothing); false and *out untouched when the resource is
// missing or cannot be loaded. The caller owns the image. GDI+ must be running.
bool LoadPngResource(WORD id, Gdiplus::Image** out);

// The same as an owning pointer; null when the resource is missing.
wincore::ImagePtr LoadPngResource(WORD id);
