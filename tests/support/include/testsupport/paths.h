#pragma once

#include <string>

namespace testsupport {

// Folder of the running test program (the build's bin folder, where the DLLs are).
std::wstring BinDir();
// Full path of a program or file in the bin folder.
std::wstring BinPath(const std::wstring& name);
// Folder for screenshots and other artifacts a person may look at; created on demand.
// TORVIA_ARTIFACTS (a Windows path) overrides <bin>\..\artifacts.
std::wstring ArtifactDir();
// Unique name for kernel objects of one test, so parallel tests never collide.
std::wstring UniqueName(const std::wstring& stem);

}  // namespace testsupport
