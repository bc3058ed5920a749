// A library linking the loader, as the splash does: its resource 300 is its own
// picture, not the program's picture of the same id.
#include <windows.h>

#include "pngres/png_resource.h"

// Width and height of this library's picture 300 as (width << 16 | height); 0 when
// it does not load. The caller runs GDI+.
extern "C" __declspec(dllexport) DWORD __cdecl PictureSize() {
    wincore::ImagePtr image = LoadPngResource(300);
    if (!image || image->GetLastStatus() != Gdiplus::Ok) return 0;
    return (image->GetWidth() << 16) | image->GetHeight();
}
