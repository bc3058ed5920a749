// The installer's environment: TEMP and TMP name the run's own protected folder whatever
// the caller set, nothing else of the caller's changes, and the caller's current folders
// per drive stay behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer_environment.h"

namespace {

// A block of these entries, each ended by a zero, with the final zero.
std::wstring Block(const std::vector<std::wstring>& entries) {
    std::wstring b;
    for (const auto& e : entries) b.append(e).push_back(L'\0');
    b.push_back(L'\0');
    return b;
}

TEST(InstallerEnvironment, TempAndTmpAreTheRunsFolder) {
    const std::wstring temp = L"C:\\ProgramData\\VELA_Update_0F\\temp";
    const struct {
        const char* name;
        std::vector<std::wstring> caller, installer;
    } cases[] = {
        {"the caller's own temporary folder",
         {L"=C:=C:\\Users\\u\\Downloads", L"PATH=C:\\Windows", L"TEMP=C:\\Users\\u\\AppData\\Local\\Temp",
          L"TMP=C:\\Users\\u\\AppData\\Local\\Temp", L"USERNAME=u"},
         {L"PATH=C:\\Windows", L"TEMP=" + temp, L"TMP=" + temp, L"USERNAME=u"}},
        {"other letter cases, kept as they were", {L"temp=D:\\x", L"Tmp=D:\\y"}, {L"temp=" + temp, L"Tmp=" + temp}},
        {"missing ones added", {L"PATH=C:\\Windows"}, {L"PATH=C:\\Windows", L"TEMP=" + temp, L"TMP=" + temp}},
        {"twice: once, where it first was",
         {L"TEMP=a", L"X=1", L"TEMP=b", L"TMP=c"},
         {L"TEMP=" + temp, L"X=1", L"TMP=" + temp}},
        {"names that only start alike stay",
         {L"TEMPLATE=t", L"TMPDIR=/x", L"TEMP=a", L"TMP=b"},
         {L"TEMPLATE=t", L"TMPDIR=/x", L"TEMP=" + temp, L"TMP=" + temp}},
        {"only drive folders are dropped",
         {L"=C:=C:\\a", L"=d:=D:\\b", L"=::=::\\", L"=ExitCode=00000001"},
         {L"=::=::\\", L"=ExitCode=00000001", L"TEMP=" + temp, L"TMP=" + temp}},
        {"a value that holds '='", {L"A=b=c", L"TEMP=x=y"}, {L"A=b=c", L"TEMP=" + temp, L"TMP=" + temp}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::InstallerEnvironment(Block(c.caller).c_str(), temp), Block(c.installer)) << c.name;
    EXPECT_EQ(update::InstallerEnvironment(nullptr, temp), Block({L"TEMP=" + temp, L"TMP=" + temp}));
    EXPECT_EQ(update::InstallerEnvironment(Block({}).c_str(), temp), Block({L"TEMP=" + temp, L"TMP=" + temp}));
}

}  // namespace
