// The exact bytes of the window and process lists, and what Debian's nlohmann-json
// 3.11.2 dump writes for them: the client parses texts written by 3.10.5's dump with
// default settings, so every rule it relies on is pinned here.

#include "query_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using hostutil::ProcessListJson;
using hostutil::ProcessRecord;
using hostutil::WindowListJson;
using hostutil::WindowRecord;

TEST(QueryJson, DumpEscapesOnlyQuoteBackslashAndControlCharacters) {
    const struct {
        std::string title;
        std::string written;
    } cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir\\file", R"("C:\\dir\\file")"},
        {"a\nb", R"("a\nb")"},
        {"\b\f\r\t", R"("\b\f\r\t")"},
        // Other control characters: \u and four lowercase hexadecimal digits.
        {std::string("\x01\x1f\x1b", 3), R"("\u0001\u001f\u001b")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        // DEL, "/" and non-ASCII are not escaped: raw UTF-8 bytes.
        {"\x7f/", "\"\x7f/\""},
        {"中文标题", "\"中文标题\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string text = WindowListJson({{"cls", "", 7, c.title}});
        EXPECT_EQ(text, R"([{"class":"cls","szExeFile":"","th32ProcessID":7,"title":)" + c.written + "}]");
    }
}

TEST(QueryJson, WindowEntriesKeepTheirOrderAndSortTheirKeys) {
    EXPECT_EQ(WindowListJson({}), "[]");
    const std::string text = WindowListJson(
        {{"Notepad", "notepad.exe", 4294967295u, "无标题 - 记事本"}, {"Shell_TrayWnd", "explorer.exe", 1234, ""}});
    EXPECT_EQ(text,
              R"([{"class":"Notepad","szExeFile":"notepad.exe","th32ProcessID":4294967295,"title":"无标题 - 记事本"},)"
              R"({"class":"Shell_TrayWnd","szExeFile":"explorer.exe","th32ProcessID":1234,"title":""}])");
}

TEST(QueryJson, ProcessEntriesCarryEveryFieldWithItsSign) {
    EXPECT_EQ(ProcessListJson({}), "[]");
    ProcessRecord p;
    p.cnt_usage = 0;
    p.flags = 0;
    p.pri_class_base = -2;
    p.exe_file = "svc \"x\".exe";
    p.default_heap_id = 0xFFFFFFFFFFFFFFFFull;
    p.module_id = 0;
    p.parent_process_id = 4;
    p.process_id = 1024;
    EXPECT_EQ(ProcessListJson({p}),
              R"([{"cntUsage":0,"dwFlags":0,"pcPriClassBase":-2,"szExeFile":"svc \"x\".exe",)"
              R"("th32DefaultHeapID":18446744073709551615,"th32ModuleID":0,"th32ParentProcessID":4,)"
              R"("th32ProcessID":1024}])");
}

TEST(QueryJson, TextsParseBackToTheSameValues) {
    const WindowRecord w{"类\\名", "a.exe", 42, "line1\nline2 \"q\" \x01"};
    const auto parsed = nlohmann::json::parse(WindowListJson({w}));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0]["class"], w.class_name);
    EXPECT_EQ(parsed[0]["title"], w.title);
    EXPECT_EQ(parsed[0]["th32ProcessID"], 42u);
}

}  // namespace
