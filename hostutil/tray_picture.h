#pragma once
// Pictures made into the tray's icon: decoded by GDI+ (started on the first picture and
// kept up until the process ends), converted to a 32-bit bitmap, made an icon.

#include <cstdint>
#include <vector>

#include <windows.h>

namespace hostutil::tray {

// The picture file at `path` drawn onto a bitmap compatible with the screen, at 0,0
// without scaling (blended when the picture has an alpha channel), as an icon; null
// when the file is missing or cannot be decoded or drawn. The caller owns the icon.
HICON IconFromPictureFile(const wchar_t* path);

// The picture in `bytes` as an icon made from its 32-bit bitmap itself, so its alpha
// channel stays. False when the bytes cannot be decoded; true with a null `icon` when
// they were but no icon could be made. The caller owns the icon.
bool IconFromPictureBytes(const std::vector<std::uint8_t>& bytes, HICON& icon);

}  // namespace hostutil::tray
