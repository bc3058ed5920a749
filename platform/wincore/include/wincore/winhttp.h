#pragma once
// WinHTTP session, connection and request handles. A header of its own: only the
// modules that include it link winhttp (target torvia::wincore_winhttp).

#include <windows.h>
#include <winhttp.h>

#include "wincore/unique_resource.h"

namespace wincore {

inline void CloseInternetHandle(HINTERNET h) noexcept { ::WinHttpCloseHandle(h); }

using UniqueHInternet = UniqueResource<NullTraits<HINTERNET, CloseInternetHandle>>;

}  // namespace wincore
