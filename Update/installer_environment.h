#pragma once
// The environment the elevated installer starts with. An installer of the client's kind
// unpacks its setup engine into a new folder under TEMP and runs it from there: TEMP and
// TMP must name a folder only administrators can change, never the caller's. No Windows
// include, so the native build tests it.

#include <string>
#include <string_view>

namespace update {

// `block` (an environment block: "NAME=value" entries, each ended by a zero, then one
// more zero) as the installer's: TEMP and TMP (any letter case) name `tempFolder`, added
// when missing; the current folders per drive ("=C:=C:\..." entries) are left out, as the
// installer's current folder is the updater's; every other entry stays as it is. The
// result is a block of the same form. A null `block` is an empty one.
std::wstring InstallerEnvironment(const wchar_t* block, std::wstring_view tempFolder);

}  // namespace update
