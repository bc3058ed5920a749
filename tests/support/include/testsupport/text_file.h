#pragma once
// Test peers (a fake installer, a stand-in client) report what they saw by appending
// lines to a log file the test reads afterwards.

#include <string>
#include <string_view>

namespace testsupport {

// Appends `line` and a line feed to the file at `path` as UTF-8, creating the file when
// it is missing. The file stays shared for reading and writing, so several peers and
// the test may hold it at once. False when the file cannot be opened or written.
bool AppendLine(const std::wstring& path, std::wstring_view line);

// The same for the file that the environment variable `variable` names; false when it
// is not set.
bool AppendLineToFileNamedBy(const wchar_t* variable, std::wstring_view line);

}  // namespace testsupport
