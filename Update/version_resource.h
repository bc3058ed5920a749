#pragma once
// This program's own version resource, read once for the start-up check and the about
// box: texts under "\StringFileInfo\080404b0\".

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace update {

class OwnVersionResource {
public:
    // The step that failed, in the order they are taken.
    enum class Failure { None, Path, Size, Read };

    // Reads the running program's file's version resource.
    OwnVersionResource();

    [[nodiscard]] Failure failure() const noexcept { return m_failure; }
    // The last error of the step that failed.
    [[nodiscard]] DWORD error() const noexcept { return m_error; }
    // The text `name` ("FileVersion", ...); nothing when the resource could not be read
    // or has no such value.
    [[nodiscard]] std::optional<std::wstring> Text(const wchar_t* name) const;

private:
    Failure m_failure = Failure::None;
    DWORD m_error = 0;
    std::vector<BYTE> m_block;
};

// The start-up check: a message for each step that fails and for a missing FileVersion.
void CheckOwnFileVersion();

}  // namespace update
