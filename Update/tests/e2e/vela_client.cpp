// A stand-in for the client program: records the directory it was started in.
#include <windows.h>

#include <string>

#include "testsupport/text_file.h"

int wmain() {
    wchar_t cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    return testsupport::AppendLineToFileNamedBy(L"TORVIA_TEST_LOG", std::wstring(L"client cwd=") + cwd) ? 0 : 1;
}
