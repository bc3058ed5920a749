// The job's pure rules: JSON reading and the truth rule, the allow-list with the ways
// people try to slip past it, the path on the host, the installer command line and
// the client directory.
#include <gtest/gtest.h>

#include <string>

#include "update_job.h"

namespace {
using update::JobJson;

TEST(JobJson, ReadsEveryKeyWithCommentsAndUtf8) {
    JobJson j;
    ASSERT_TRUE(update::ReadJobJson(
        "/* from the client */ {\"url\":\"a\\\\b/c.exe\", // path\n \"host\":\"update.torvia.com\","
        "\"version\":\"版本 2.1\",\"pwd\":\"C:\\\\用户\\\\VELA\",\"md5\":\"abc\",\"isUpdate\":true}",
        j));
    EXPECT_EQ(j.url, "a\\b/c.exe");
    EXPECT_EQ(j.host, "update.torvia.com");
    EXPECT_EQ(j.version, "版本 2.1");
    EXPECT_EQ(j.pwd, "C:\\用户\\VELA");
    EXPECT_EQ(j.md5, "abc");
    EXPECT_TRUE(j.isUpdate);
}

TEST(JobJson, EmptyObjectGivesEmptyTexts) {
    JobJson j;
    j.host = "keep?";
    ASSERT_TRUE(update::ReadJobJson("{}", j));
    EXPECT_EQ(j.url, "");
    EXPECT_EQ(j.host, "");
    EXPECT_FALSE(j.isUpdate);
}

TEST(JobJson, TextConversions) {
    JobJson j;
    ASSERT_TRUE(update::ReadJobJson(
        "{\"url\":true,\"host\":false,\"version\":12,\"pwd\":[\"x\"],\"md5\":{\"a\":1}}", j));
    EXPECT_EQ(j.url, "true");
    EXPECT_EQ(j.host, "false");
    EXPECT_EQ(j.version, "");  // numbers, arrays, objects count as absent
    EXPECT_EQ(j.pwd, "");
    EXPECT_EQ(j.md5, "");
    ASSERT_TRUE(update::ReadJobJson("{\"url\":null}", j));
    EXPECT_EQ(j.url, "");
}

TEST(JobJson, IsUpdateTruthRule) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {
        {"true", true},   {"false", false}, {"null", false},     {"0", false},      {"0.0", false},
        {"1", true},      {"-3", true},     {"0.5", true},       {"\"\"", false},   {"\"false\"", true},
        {"\"0\"", true},  {"[]", false},    {"[0]", true},       {"{}", false},     {"{\"a\":0}", true},
        {"18446744073709551615", true},
    };
    for (const auto& c : cases) {
        JobJson j;
        ASSERT_TRUE(update::ReadJobJson(std::string("{\"isUpdate\":") + c.value + "}", j)) << c.value;
        EXPECT_EQ(j.isUpdate, c.expected) << c.value;
    }
    JobJson absent;
    ASSERT_TRUE(update::ReadJobJson("{\"host\":\"x\"}", absent));
    EXPECT_FALSE(absent.isUpdate);
}

TEST(JobJson, NotAJobIsAParseFailure) {
    const char* bad[] = {"", "/S", "{", "{\"url\":}", "42", "\"text\"", "true", "null", "[1,2]"};
    for (const char* text : bad) {
        JobJson j;
        EXPECT_FALSE(update::ReadJobJson(text, j)) << text;
    }
    // The reader throws past its nesting limit; that is a failure, not a crash.
    JobJson j;
    EXPECT_FALSE(update::ReadJobJson(std::string(5000, '[') + std::string(5000, ']'), j));
}

TEST(AllowList, Table) {
    const std::wstring def = L"update.torvia.com", dom = L"torvia.com";
    struct Case {
        std::wstring host;
        bool allowed;
    } cases[] = {
        {L"update.torvia.com", true},
        {L"torvia.com", true},
        {L"  UPDATE.Torvia.COM \t\r\n", true},
        {L"a.torvia.com", true},
        {L"cdn.eu.torvia.com", true},
        {L".torvia.com", true},  // ends with "." + domain and is longer
        {L"", false},
        {L"   ", false},
        {L"evil-torvia.com", false},   // the domain's letters without the full stop
        {L"eviltorvia.com", false},
        {L"torvia.com.", false},       // trailing dot
        {L"update.torvia.com.", false},
        {L"torvia.com.evil.net", false},
        {L"orvia.com", false},
        {std::wstring(L"evil.net\0.torvia.com", 20), false},  // embedded NUL
        {std::wstring(L"torvia.com\0", 11), false},
        {L"update.torvia.co", false},
        {L"update.torvia.com/x", false},
        {L"update torvia.com", false},
        {L"xn--torvia.com", false},
        {L"tOrViA.CoM", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::IsUpdateHostAllowed(c.host, def, dom), c.allowed) << std::string(c.host.begin(), c.host.end());
}

TEST(NormalizeUrlPath, Table) {
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"vela/client/vela.exe", L"/vela/client/vela.exe"},
        {L"/a/b", L"/a/b"},
        {L"\\a\\b\\c.exe", L"/a/b/c.exe"},
        {L"a\\b/c", L"/a/b/c"},
        {L"", L""},
        {L"\\", L"/"},
    };
    for (const auto& c : cases) EXPECT_EQ(update::NormalizeUrlPath(c.in), c.out);
}

TEST(Md5Matches, IgnoresCaseOnly) {
    EXPECT_TRUE(update::Md5Matches(L"D41D8CD98F00B204E9800998ECF8427E", L"d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_FALSE(update::Md5Matches(L"", L"d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_FALSE(update::Md5Matches(L"D41D8CD98F00B204E9800998ECF8427E", L"d41d8cd98f00b204e9800998ecf8427"));
    EXPECT_FALSE(update::Md5Matches(L"D41D8CD98F00B204E9800998ECF8427E", L"e41d8cd98f00b204e9800998ecf8427e"));
}

TEST(PlanInstall, SwitchesAndClientDirectory) {
    const std::wstring exe = L"C:\\Users\\a b\\AppData\\Roaming\\VELA_12_345.exe";
    struct Case {
        bool isUpdate;
        std::wstring location, pwd, box;
        std::wstring cmd, dir;
    } cases[] = {
        {true, L"", L"C:\\Client", L"", L"\"" + exe + L"\" /verysilent /MERGETASKS=\"!desktopicon\"", L"C:\\Client"},
        {true, L"D:\\VELA\\", L"C:\\Client", L"", L"\"" + exe + L"\" /verysilent", L"D:\\VELA\\"},
        {false, L"", L"", L"D:\\Apps", L"\"" + exe + L"\" /verysilent /DIR=\"D:\\Apps\\VELA\"", L"D:\\Apps\\VELA"},
        {false, L"", L"", L"E:\\", L"\"" + exe + L"\" /verysilent /DIR=\"E:\\\\VELA\"", L"E:\\\\VELA"},
    };
    for (const auto& c : cases) {
        const auto plan = update::PlanInstall(exe, c.isUpdate, c.location, c.pwd, update::InstallDirFromBox(c.box));
        EXPECT_EQ(plan.commandLine, c.cmd);
        EXPECT_EQ(plan.clientDirectory, c.dir);
        EXPECT_EQ(plan.clientProgram, c.dir + L"\\VELA.exe");
    }
}

}  // namespace
