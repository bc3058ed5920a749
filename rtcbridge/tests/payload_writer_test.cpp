// The payload writer's rules, case by case, and where they part from jsoncpp's own
// FastWriter (which the client's protocol used to be written with).

#include "payload_writer.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using rtcbridge::WritePayload;

Json::Value Str(std::string bytes) { return Json::Value(bytes.data(), bytes.data() + bytes.size()); }

Json::Value Obj(std::vector<std::pair<std::string, Json::Value>> members) {
    Json::Value v(Json::objectValue);
    for (auto& [name, member] : members) v[name] = member;
    return v;
}

Json::Value Arr(std::vector<Json::Value> items) {
    Json::Value v(Json::arrayValue);
    for (auto& item : items) v.append(item);
    return v;
}

struct Case {
    const char* what;
    Json::Value value;
    std::string expected;  // without the trailing line feed
};

TEST(PayloadWriter, WritesEachRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"null", Json::Value(), "null"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"int", 42, "42"},
        {"int min", Json::Value(INT32_MIN), "-2147483648"},
        {"int max", Json::Value(INT32_MAX), "2147483647"},
        {"uint as stored", Json::Value(Json::UInt(4294967295u)), "4294967295"},
        {"int64 as stored", Json::Value(Json::Int64(-4294967301LL)), "-4294967301"},
        {"uint64 as stored", Json::Value(Json::UInt64(UINT64_MAX)), "18446744073709551615"},
        {"real 12.5", 12.5, "12.50"},
        {"real 3.0", 3.0, "3.0"},
        {"real 0.0", 0.0, "0.0"},
        {"real -0.0", -0.0, "-0.0"},
        {"real -2.25", -2.25, "-2.250"},
        {"real 100", 100.0, "100.0"},
        {"real 0.1", 0.1, "0.10"},
        {"real float 0.1f widened", static_cast<double>(0.1f), "0.1000000014901161"},
        {"real 1/3", 1.0 / 3.0, "0.3333333333333333"},
        {"real 0.0001 (fixed down to e-4)", 0.0001, "0.00010"},
        {"real 0.00001 (exponent)", 0.00001, "1.000000000000000e-05"},
        {"real 1e20 (exponent ending in 0 kept whole)", 1e20, "1.000000000000000e+20"},
        {"real 1e100", 1e100, "1.000000000000000e+100"},
        {"real 1.5e-300", 1.5e-300, "1.500000000000000e-300"},
        {"real max", std::numeric_limits<double>::max(), "1.797693134862316e+308"},
        {"real 123456.789", 123456.789, "123456.7890"},
        {"real 999999999999999.9 (15 integer digits)", 999999999999999.9, "999999999999999.9"},
        {"real 1e15 (16 integer digits)", 1e15, "1000000000000000.0"},
        {"real 1234567890123456", 1234567890123456.0, "1234567890123456.0"},
        {"real 1e16 (exponent)", 1e16, "1.000000000000000e+16"},
        {"real 0.3 (0.29999... rounds up at the 16th digit)", 0.3, "0.30"},
        {"real nan", nan, "null"},
        {"real inf", inf, "1e+9999"},
        {"real -inf", -inf, "-1e+9999"},
        {"string plain", "abc", "\"abc\""},
        {"string empty", "", "\"\""},
        {"string short escapes", "q\"b\\\b\f\n\r\t/", "\"q\\\"b\\\\\\b\\f\\n\\r\\t/\""},
        {"string other control bytes", Str("\x01\x1a\x1f\x7f"), "\"\\u0001\\u001A\\u001F\x7f\""},
        {"string utf-8 unchanged", "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80",
         "\"\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80\""},
        {"string invalid utf-8 replaced", Str("a\xff\xc3"), "\"a\xef\xbf\xbd\xef\xbf\xbd\""},
        {"string cut at zero byte", Str(std::string("ab\0c\td", 6)), "\"ab\""},
        {"string starting with zero byte", Str(std::string("\0x", 2)), "\"\""},
        {"array", Arr({1, "a", Json::Value()}), "[1,\"a\",null]"},
        {"empty array", Json::Value(Json::arrayValue), "null"},
        {"empty array inside", Obj({{"list", Json::Value(Json::arrayValue)}}), "{\"list\":null}"},
        {"nested empty array", Arr({Json::Value(Json::arrayValue)}), "[null]"},
        {"empty object", Json::Value(Json::objectValue), "{}"},
        {"members by byte order", Obj({{"roomID", "r1"}, {"extendData", ""}, {"errorCode", 0}, {"ZegoEngineState", 2}}),
         "{\"ZegoEngineState\":2,\"errorCode\":0,\"extendData\":\"\",\"roomID\":\"r1\"}"},
        {"names above 0x7F last, prefix first", Obj({{"\xc3\xa9", 1}, {"ab", 2}, {"a", 3}, {"B", 4}, {"_", 5}}),
         "{\"B\":4,\"_\":5,\"a\":3,\"ab\":2,\"\xc3\xa9\":1}"},
        {"names escaped like strings", Obj({{"a\"\x01", 1}}), "{\"a\\\"\\u0001\":1}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WritePayload(c.value), c.expected + "\n") << c.what;
    }
}

TEST(PayloadWriter, WritesLongPayloadsWhole) {
    // Past the writer's first buffer, with escapes spread over it.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += (i % 7 == 0) ? '\x02' : static_cast<char>('a' + i % 26);
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < 50; ++i) list.append(Obj({{"extraInfo", text}, {"n", i}}));
    const std::string written = WritePayload(list);

    std::string escaped;
    for (char c : text) escaped += (c == '\x02') ? std::string("\\u0002") : std::string(1, c);
    std::string expected = "[";
    for (int i = 0; i < 50; ++i) {
        expected += (i ? ",{\"extraInfo\":\"" : "{\"extraInfo\":\"") + escaped + "\",\"n\":" + std::to_string(i) + "}";
    }
    expected += "]\n";
    EXPECT_EQ(written, expected);
}

#if !defined(_WIN32)
// The printf form the rule is written in ("%#.16g" then the trailing-zero trim), used
// as a reference where the C library formats exactly (glibc; MinGW's printf does not
// always round the last digit the same way).
std::string ReferenceReal(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%#.16g", value);
    std::string s = text;
    if (s.back() != '0') return s;
    size_t last = s.size() - 1;
    while (s[last] == '0') --last;
    for (size_t i = last + 1; i-- > 0;) {
        if (s[i] >= '0' && s[i] <= '9') continue;
        if (s[i] == '.') return s.substr(0, last + 2);
        return s;
    }
    return s;
}

TEST(PayloadWriter, RealsMatchThePrintfForm) {
    std::vector<double> values = {12.5, 3.0, 0.1, 1e-5, 1e20, 2.5e-7, 123.456, 7e15, 5e-324, 0.3};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        double v;
        static_assert(sizeof(v) == sizeof(x));
        std::memcpy(&v, &x, sizeof(v));
        if (std::isfinite(v)) values.push_back(v);
        values.push_back(static_cast<double>(static_cast<int64_t>(x >> 20)) / 1024.0);    // bytes counters, rates
        values.push_back(static_cast<double>(static_cast<float>(x % 100000) / 1000.0f));  // widened floats
    }
    for (double v : values) {
        std::string ref = ReferenceReal(v);
        if (!ref.empty() && ref.back() == '.') ref += '0';  // see the 16-integer-digit case
        ASSERT_EQ(rtcbridge::FormatReal(v), ref) << v;
    }
}
#endif

TEST(PayloadWriter, IgnoresTheProcessLocale) {
    // A locale whose decimal point is a comma, where the system has one.
    const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "German", "fr_FR.UTF-8"};
    std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name)) {
            char probe[16];
            std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
            if (std::string(probe) == "1,5") {
                found = name;
                break;
            }
        }
    }
    const std::string written = found ? WritePayload(Arr({12.5, 1e20, 0.25})) : std::string();
    std::setlocale(LC_ALL, saved.c_str());
    if (!found) GTEST_SKIP() << "no locale with a decimal comma on this system";
    EXPECT_EQ(written, "[12.50,1.000000000000000e+20,0.250]\n") << found;
}

// Every payload is UTF-8 (JSON texts must be): well-formed sequences, the shortest and the
// longest of each length included, are copied byte for byte; each maximal part of an
// ill-formed one becomes one U+FFFD (EF BF BD), and the bytes after it are read afresh.
TEST(PayloadWriter, WritesOnlyUtf8) {
    const std::string r = "\xef\xbf\xbd";
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"two bytes, lowest and highest", "\xc2\x80\xdf\xbf", "\xc2\x80\xdf\xbf"},
        {"three bytes around the surrogates", "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
         "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
        {"four bytes, lowest and U+10FFFF", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"U+FFFD itself", r, r},
        {"stray continuation bytes",
         "a\x80\xbf"
         "b",
         "a" + r + r + "b"},
        {"C0, C1 and F5 to FF never start one", "\xc0\xc1\xf5\xff", r + r + r + r},
        {"overlong two bytes", "\xc0\xaf", r + r},
        {"overlong three bytes", "\xe0\x80\xaf", r + r + r},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", r + r + r + r},
        {"encoded surrogates", "\xed\xa0\x80\xed\xbf\xbf", r + r + r + r + r + r},
        {"past U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
        {"cut at the end", "a\xe4\xb8", "a" + r},
        {"cut by another lead", "\xe4\xb8\xe4\xb8\xad", r + "\xe4\xb8\xad"},
        {"cut by ASCII", "\xf0\x9f\x98\"x", r + "\\\"x"},
        {"cut by a zero byte", std::string("\xc3\0\xa9", 3), r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WritePayload(Str(c.in)), "\"" + c.out + "\"\n") << c.what;
        EXPECT_EQ(WritePayload(Obj({{c.in, 1}})), "{\"" + c.out + "\":1}\n") << c.what << " (a member name)";
    }
}

// What jsoncpp 1.9.5's FastWriter prints for the same values, recorded so that a
// change of the library shows here. The bridge's rules differ on purpose where the
// two columns differ.
TEST(PayloadWriter, DiffersFromFastWriterWhereTheRulesSaySo) {
    struct Difference {
        const char* what;
        Json::Value value;
        std::string fast_writer;
        std::string ours;
    };
    const std::vector<Difference> table = {
        {"real trailing zero", 12.5, "12.5", "12.50"},
        {"real 17 digits", 0.1, "0.10000000000000001", "0.10"},
        {"real exponent", 1e20, "1e+20", "1.000000000000000e+20"},
        {"real small exponent", 1e-5, "1.0000000000000001e-05", "1.000000000000000e-05"},
        {"utf-8", "\xe4\xb8\xad", "\"\\u4e2d\"", "\"\xe4\xb8\xad\""},
        {"utf-8 outside the BMP", "\xf0\x9f\x98\x80", "\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\""},
        {"invalid utf-8", Str("a\xff"), "\"a\\ufffd\"", "\"a\xef\xbf\xbd\""},
        {"control byte hex case", Str("\x1a"), "\"\\u001a\"", "\"\\u001A\""},
        {"zero byte", Str(std::string("a\0b", 3)), "\"a\\u0000b\"", "\"a\""},
        {"empty array", Json::Value(Json::arrayValue), "[]", "null"},
        // Where the rules say nothing or agree, the output is the same.
        {"same: 3.0", 3.0, "3.0", "3.0"},
        {"same: 1e15", 1e15, "1000000000000000.0", "1000000000000000.0"},
        {"same: nan", std::numeric_limits<double>::quiet_NaN(), "null", "null"},
        {"same: inf", std::numeric_limits<double>::infinity(), "1e+9999", "1e+9999"},
        {"same: int64", Json::Value(Json::Int64(4294967301LL)), "4294967301", "4294967301"},
        {"same: escapes", "\"\\\b\f\n\r\t\x01\x7f", "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\x7f\"",
         "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\x7f\""},
        {"same: order", Obj({{"b", 1}, {"a", true}, {"Z", Json::Value()}}), "{\"Z\":null,\"a\":true,\"b\":1}",
         "{\"Z\":null,\"a\":true,\"b\":1}"},
        {"same: empty object", Json::Value(Json::objectValue), "{}", "{}"},
    };
    for (const auto& d : table) {
        EXPECT_EQ(Json::FastWriter().write(d.value), d.fast_writer + "\n") << d.what;
        EXPECT_EQ(WritePayload(d.value), d.ours + "\n") << d.what;
    }
}

}  // namespace
