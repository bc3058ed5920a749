#pragma once
// What the tray's files share of the shell icon that tray.cpp keeps: the image the shell
// shows, and the icon the client set last.

#include <memory>
#include <type_traits>

#include <windows.h>

namespace hostutil::tray {

// An icon shared by whoever is handing it to the shell: one replaced meanwhile is
// destroyed only when the last of them is done with it.
using SharedIcon = std::shared_ptr<std::remove_pointer_t<HICON>>;

// The icon the client set last (none before the first).
SharedIcon RememberedIcon();

// Shows `icon` as the tray icon's image (null: no image); the shell's answer.
BOOL ChangeImage(HICON icon);

}  // namespace hostutil::tray
