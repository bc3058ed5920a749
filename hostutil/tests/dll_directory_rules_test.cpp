#include "dll_directory_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(DllDirectoryRules, OnlyFullyQualifiedPathsAreTaken) {
    const struct {
        const wchar_t* path;
        bool taken;
    } cases[] = {
        {L"C:\\plugins", true},
        {L"c:/plugins", true},
        {L"Z:\\", true},
        {L"\\\\server\\share\\plugins", true},
        {L"\\\\?\\C:\\plugins", true},
        {L"//server/share", true},
        {L"plugins", false},
        {L"..\\x", false},
        {L".\\plugins", false},
        {L"\\x", false},  // the root of whatever drive is current
        {L"/x", false},
        {L"C:x", false},  // the current directory of drive C:
        {L"C:", false},
        {L"1:\\x", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        EXPECT_EQ(hostutil::IsFullyQualifiedPath(c.path), c.taken);
    }
}

}  // namespace
