// The job's pure rules: JSON reading and the truth rule, the allow-list with the ways
// people try to slip past it and the host that is connected, the path on the host, the
// installer command line and the client's folder.
#include <gtest/gtest.h>

#include <cwchar>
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
    ASSERT_TRUE(
        update::ReadJobJson("{\"url\":true,\"host\":false,\"version\":12,\"pwd\":[\"x\"],\"md5\":{\"a\":1}}", j));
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
        {"true", true},  {"false", false},    {"null", false},     {"0", false},
        {"0.0", false},  {"1", true},         {"-3", true},        {"0.5", true},
        {"\"\"", false}, {"\"false\"", true}, {"\"0\"", true},     {"[]", false},
        {"[0]", true},   {"{}", false},       {"{\"a\":0}", true}, {"18446744073709551615", true},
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
    const char* bad[] = {"", "/S", "{", "{\"url\":}", "42", "\"text\"", "true", "[1,2]", "[]"};
    for (const char* text : bad) {
        JobJson j;
        EXPECT_FALSE(update::ReadJobJson(text, j)) << text;
    }
    // The reader throws past its nesting limit; that is a failure, not a crash.
    JobJson j;
    EXPECT_FALSE(update::ReadJobJson(std::string(5000, '[') + std::string(5000, ']'), j));
}

// A null root is what the reader makes of "null": every key looked up in it is null,
// so the job is the one "{}" gives.
TEST(JobJson, NullRootReadsLikeAnEmptyObject) {
    for (const char* text : {"null", " /* c */ null "}) {
        JobJson j;
        j.host = "keep?";
        j.isUpdate = true;
        ASSERT_TRUE(update::ReadJobJson(text, j)) << text;
        EXPECT_EQ(j.url, "") << text;
        EXPECT_EQ(j.host, "") << text;
        EXPECT_FALSE(j.isUpdate) << text;
    }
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
        {L"evil-torvia.com", false},  // the domain's letters without the full stop
        {L"eviltorvia.com", false},
        {L"torvia.com.", false},  // trailing dot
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
        {L"cdn-2.eu.torvia.com", true},
        // Texts that end in ".torvia.com" but are not a host name below it: a URL
        // parser or the connection would read another host out of them.
        {L"evil.example/.torvia.com", false},
        {L"a@b.torvia.com", false},
        {L"evil.example%2f.torvia.com", false},
        {L"evil.example%2F.torvia.com", false},
        {L"evil.example\\.torvia.com", false},
        {L"evil.example .torvia.com", false},
        {L"evil.example\t.torvia.com", false},
        {L"evil.example\r\n.torvia.com", false},
        {L"evil.example:443.torvia.com", false},
        {L"evil.example?.torvia.com", false},
        {L"evil.example#.torvia.com", false},
        {L"[::1].torvia.com", false},
        {L"\u00e9vil.torvia.com", false},  // a letter outside a-z
        {L"a\uff0etorvia.com", false},     // a full-width full stop
        {L"evil_x.torvia.com", false},
        {L"update.torvia.com\r\n", true},  // trailing white space is trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::IsUpdateHostAllowed(c.host, def, dom), c.allowed)
            << std::string(c.host.begin(), c.host.end());
}

// The connection goes to the name the allow-list passed, not to the job's text around it.
TEST(AllowList, TheConnectedHostIsTheCheckedOne) {
    EXPECT_EQ(update::CanonicalUpdateHost(L"  UPDATE.Torvia.COM \t\r\n"), L"update.torvia.com");
    EXPECT_EQ(update::CanonicalUpdateHost(L"cdn-2.EU.torvia.com"), L"cdn-2.eu.torvia.com");
    EXPECT_EQ(update::CanonicalUpdateHost(L" \t "), L"");
    EXPECT_TRUE(
        update::IsUpdateHostAllowed(update::CanonicalUpdateHost(L" LOCALHOST\t"), L"localhost", L"torvia.test"));
}

TEST(ResolveRedirect, Table) {
    struct Case {
        const wchar_t* location;
        bool ok;
        const wchar_t *scheme, *host;
        unsigned port;
        const wchar_t* path;
    } cases[] = {
        {L"https://cdn.torvia.com/v/vela.exe", true, L"https", L"cdn.torvia.com", 443, L"/v/vela.exe"},
        {L"  HTTPS://CDN.torvia.com:8443/x?y=1#frag ", true, L"https", L"CDN.torvia.com", 8443, L"/x?y=1"},
        {L"http://cdn.torvia.com/x", true, L"http", L"cdn.torvia.com", 443, L"/x"},
        {L"https://cdn.torvia.com", true, L"https", L"cdn.torvia.com", 443, L"/"},
        {L"https://cdn.torvia.com?q", true, L"https", L"cdn.torvia.com", 443, L"/?q"},
        {L"//evil.example/a", true, L"https", L"evil.example", 443, L"/a"},
        {L"/files/vela.exe", true, L"https", L"update.torvia.com", 443, L"/files/vela.exe"},
        {L"other.exe", true, L"https", L"update.torvia.com", 443, L"/vela/client/other.exe"},
        {L"https://user@evil.example/x", true, L"https", L"user@evil.example", 443, L"/x"},
        {L"https://evil.example%2f.torvia.com/x", true, L"https", L"evil.example%2f.torvia.com", 443, L"/x"},
        {L"https://[::1]:443/x", true, L"https", L"[::1]", 443, L"/x"},
        {L"", false, L"", L"", 0, L""},
        {L"https:evil.example", false, L"", L"", 0, L""},
        {L"https:///x", false, L"", L"", 0, L""},
        {L"https://h:/x", false, L"", L"", 0, L""},
        {L"https://h:99999/x", false, L"", L"", 0, L""},
        {L"https://h:4a3/x", false, L"", L"", 0, L""},
    };
    for (const auto& c : cases) {
        update::RedirectTarget t;
        const bool ok = update::ResolveRedirect(L"update.torvia.com", L"/vela/client/vela.exe?a=b", c.location, t);
        const std::string name(c.location, c.location + wcslen(c.location));
        ASSERT_EQ(ok, c.ok) << name;
        if (!ok) continue;
        EXPECT_EQ(t.scheme, c.scheme) << name;
        EXPECT_EQ(t.host, c.host) << name;
        EXPECT_EQ(t.port, c.port) << name;
        EXPECT_EQ(t.path, c.path) << name;
    }
}

// The percentage the bar is given: 64-bit arithmetic, clamped to the bar's range, so
// neither a huge byte count nor one beyond the announced total wraps on a 32-bit build.
TEST(DownloadPercent, Table) {
    struct Case {
        unsigned long long received;
        unsigned long total;
        int percent;
    } cases[] = {
        {0, 100, 0},
        {42, 100, 42},
        {99, 100, 99},
        {100, 100, 100},
        {150, 100, 100},                     // more than announced
        {0xFFFFFFFFull, 0xFFFFFFFFul, 100},  // received * 100 does not fit 32 bits
        {0x7FFFFFFFull, 0xFFFFFFFFul, 49},
        {0x2000000000ull, 1, 100},        // would wrap a 32-bit parameter to a negative number
        {0xFFFFFFFFFFFFFFFFull, 1, 100},  // received * 100 overflows 64 bits
        {5, 0, 0},                        // no total: the bar stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::DownloadPercent(c.received, c.total), c.percent) << c.received << "/" << c.total;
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

// Every command line ends with " /NORESTART": a silent setup that wants a restart must
// never reboot the machine under a user in a call.
TEST(InstallerCommandLine, SwitchesEndWithNoRestart) {
    const std::wstring exe = L"C:\\ProgramData\\VELA_Update_0F\\VELA_12_345.exe";
    struct Case {
        bool isUpdate;
        std::wstring location, box;
        std::wstring cmd;
    } cases[] = {
        {true, L"", L"", L"\"" + exe + L"\" /verysilent /MERGETASKS=\"!desktopicon\" /NORESTART"},
        {true, L"D:\\VELA\\", L"", L"\"" + exe + L"\" /verysilent /NORESTART"},
        {false, L"", L"D:\\Apps", L"\"" + exe + L"\" /verysilent /DIR=\"D:\\Apps\\VELA\" /NORESTART"},
        {false, L"", L"E:\\", L"\"" + exe + L"\" /verysilent /DIR=\"E:\\\\VELA\" /NORESTART"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(update::InstallBoxTextIsSafe(c.box));
        EXPECT_EQ(update::InstallerCommandLine(exe, c.isUpdate, c.location, update::InstallDirFromBox(c.box)), c.cmd);
    }
}

// The client starts from the folder the installer recorded (an update) or the one the
// user chose (a manual installation), never from one the job names; a folder that is
// not a full path (so a current directory would decide where it is) starts nothing.
TEST(ClientDirectory, RecordedOrChosenNeverRelative) {
    struct Case {
        bool isUpdate;
        std::wstring recorded, installDir, dir;
    } cases[] = {
        {true, L"D:\\VELA\\", L"", L"D:\\VELA\\"},
        {true, L"C:\\Program Files (x86)\\VELA", L"E:\\Other\\VELA", L"C:\\Program Files (x86)\\VELA"},
        {true, L"", L"E:\\Other\\VELA", L""},  // nothing recorded: nothing starts
        {true, L"VELA", L"", L""},
        {true, L"\\VELA", L"", L""},  // the root of whatever drive is current
        {true, L"C:VELA", L"", L""},
        {true, L"\\\\server\\share\\VELA", L"", L"\\\\server\\share\\VELA"},
        {false, L"D:\\VELA", L"D:\\Apps\\VELA", L"D:\\Apps\\VELA"},
        {false, L"", L"E:\\\\VELA", L"E:\\\\VELA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::ClientDirectory(c.isUpdate, c.recorded, c.installDir), c.dir)
            << std::string(c.recorded.begin(), c.recorded.end());
    EXPECT_EQ(update::ClientProgram(L"D:\\Apps\\VELA"), L"D:\\Apps\\VELA\\VELA.exe");
    EXPECT_EQ(update::ClientProgram(L"D:\\VELA\\"), L"D:\\VELA\\\\VELA.exe");
}

// The directory box goes into the installer's command line in double quotes: a box
// text with a double quote could close them and add switches of its own, so it is
// refused before any plan is made.
TEST(PlanInstall, BoxTextThatWouldAddSwitchesIsRefused) {
    struct Case {
        std::wstring box;
        bool safe;
    } cases[] = {
        {L"C:\\Windows\\\" /NOICONS \"\\..", false},
        {L"D:\\Apps\" /DIR=\"E:\\x", false},
        {L"\"", false},
        {L"D:\\Apps", true},
        {L"D:\\Program Files (x86)\\VELA 2", true},
        {L"E:\\", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::InstallBoxTextIsSafe(c.box), c.safe) << std::string(c.box.begin(), c.box.end());
}

}  // namespace
