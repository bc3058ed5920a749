// Which texts name a folder by themselves: the directory box and the recorded location
// must, or the caller's current directory (of the drive, or of the process) would decide
// where the elevated installer writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_dir.h"

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(QualifiedInstallDir, OnlyTextsThatNameTheirDriveOrShare) {
    const struct {
        const wchar_t* box;
        const wchar_t* dir;  // empty: refused
    } cases[] = {
        {L"D:\\Apps", L"D:\\Apps"},
        {L"d:\\Program Files (x86)\\VELA 2", L"d:\\Program Files (x86)\\VELA 2"},
        {L"E:\\", L"E:\\"},
        {L"E:", L"E:\\"},  // a bare drive is its root, not its current directory
        {L"D:/Apps/x", L"D:\\Apps\\x"},
        {L"\\\\server\\share", L"\\\\server\\share"},
        {L"\\\\server\\share\\Apps", L"\\\\server\\share\\Apps"},
        {L"D:\\Apps\\sub\\..", L"D:\\Apps\\sub\\.."},  // made a full path on the disk afterwards
        {L"sub", L""},
        {L"sub\\dir", L""},
        {L"C:sub", L""},  // the current directory of drive C
        {L"C:", L"C:\\"},
        {L"\\Apps", L""},  // the root of the current drive
        {L"\\", L""},
        {L"\\\\server", L""},
        {L"\\\\server\\", L""},
        {L"\\\\\\share", L""},
        {L"\\\\?\\C:\\Apps", L""},
        {L"\\\\.\\C:\\Apps", L""},
        {L"\\\\?\\UNC\\server\\share", L""},
        {L"1:\\Apps", L""},
        {L"", L""},
        {L"D:\\Apps\" /DIR=\"E:\\x", L""},
        {L"\"D:\\Apps\"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(update::QualifiedInstallDir(c.box), c.dir) << Narrow(c.box);
}

TEST(PathPrefixes, EachLeadingPartShortestFirst) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(update::PathPrefixes(L"D:\\Apps\\VELA"), (V{L"D:\\", L"D:\\Apps", L"D:\\Apps\\VELA"}));
    EXPECT_EQ(update::PathPrefixes(L"D:\\Apps\\"), (V{L"D:\\", L"D:\\Apps"}));
    EXPECT_EQ(update::PathPrefixes(L"E:\\\\VELA"), (V{L"E:\\", L"E:\\\\VELA"}));  // a root's doubled backslash
    EXPECT_EQ(update::PathPrefixes(L"E:\\"), (V{L"E:\\"}));
    EXPECT_EQ(update::PathPrefixes(L"\\\\srv\\share\\a\\b"),
              (V{L"\\\\srv\\share", L"\\\\srv\\share\\a", L"\\\\srv\\share\\a\\b"}));
    EXPECT_EQ(update::PathPrefixes(L"\\\\srv\\share"), (V{L"\\\\srv\\share"}));
    EXPECT_TRUE(update::PathPrefixes(L"Apps\\VELA").empty());
    EXPECT_TRUE(update::PathPrefixes(L"C:Apps").empty());
}

}  // namespace
