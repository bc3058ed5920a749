#pragma once
// Pictures from the program's own "PNG" resources.

#include <windows.h>

#include "wincore/gdiplus.h"

// Loads the "PNG" resource `id` of the calling module (appframe's resource module)
// into a new GDI+ image. True and *out set on success, even when the bytes do not
// decode (the image then carries a failed status and draws nothing); false and *out
// untouched when the resource is missing or cannot be loaded. The caller owns the
// image. GDI+ must be running.
bool LoadPngResource(WORD id, Gdiplus::Image** out);

// The same as an owning pointer; null when the resource is missing.
wincore::ImagePtr LoadPngResource(WORD id);
