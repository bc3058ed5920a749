// Random trees of strings and numbers, written by the payload writer, must be UTF-8 and
// read back with jsoncpp's Reader as the same values (strings cut at their first zero
// byte and decoded as the WHATWG Encoding standard's UTF-8 decoder does, empty arrays as
// null, reals to the 16 digits they are written with).

#include <fuzzer/FuzzedDataProvider.h>
#include <json/reader.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "payload_writer.h"

namespace {

std::string CutAtZero(std::string s) {
    const size_t zero = s.find('\0');
    return zero == std::string::npos ? s : s.substr(0, zero);
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes decoded by the Encoding standard's UTF-8 decoder (each error is U+FFFD, the
// byte that caused it read again) and encoded again: the bytes themselves exactly when
// they are UTF-8.
std::string AsUtf8(const std::string& bytes) {
    std::string out;
    uint32_t code_point = 0;
    int needed = 0, seen = 0;
    unsigned lower = 0x80, upper = 0xBF;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (b <= 0x7F) {
                out += static_cast<char>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1, code_point = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2, code_point = b & 0xF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3, code_point = b & 0x7;
            } else {
                AppendUtf8(out, 0xFFFD);
            }
            continue;
        }
        if (b < lower || b > upper) {
            code_point = 0, needed = 0, seen = 0, lower = 0x80, upper = 0xBF;
            AppendUtf8(out, 0xFFFD);
            continue;  // the byte is read again
        }
        ++i;
        lower = 0x80, upper = 0xBF;
        code_point = (code_point << 6) | (b & 0x3F);
        if (++seen == needed) {
            AppendUtf8(out, code_point);
            code_point = 0, needed = 0, seen = 0;
        }
    }
    if (needed != 0) AppendUtf8(out, 0xFFFD);
    return out;
}

// Text from random code points (any but surrogates), so that well-formed sequences of
// every length come often, with a random byte now and then.
std::string RandomUtf8ish(FuzzedDataProvider& in) {
    std::string s;
    const int n = in.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < n; ++i) {
        if (in.ConsumeIntegralInRange(0, 7) == 0) {
            s += static_cast<char>(in.ConsumeIntegral<uint8_t>());
            continue;
        }
        uint32_t c = in.ConsumeIntegralInRange<uint32_t>(1, 0x10FFFF);
        if (c >= 0xD800 && c <= 0xDFFF) c -= 0x800;
        AppendUtf8(s, c);
    }
    return s;
}

double RandomReal(FuzzedDataProvider& in) {
    double v = 0;
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        const uint64_t bits = in.ConsumeIntegral<uint64_t>();
        std::memcpy(&v, &bits, sizeof(v));
        break;
    }
    case 1:  // counters and rates as the engine reports them
        v = static_cast<double>(in.ConsumeIntegral<int32_t>()) / 1024.0;
        break;
    default:  // the engine's 32-bit reals, widened
        v = static_cast<double>(in.ConsumeFloatingPoint<float>());
        break;
    }
    // Not JSON numbers (nan, infinities) or below the Reader's range (subnormals): they
    // have their own written forms, checked by the unit tests.
    if (!std::isfinite(v) || (v != 0 && std::fabs(v) < DBL_MIN)) v = 0.5;
    return v;
}

Json::Value RandomTree(FuzzedDataProvider& in, int depth) {
    const int kind = in.ConsumeIntegralInRange(0, depth > 6 ? 5 : 8);
    switch (kind) {
    case 0: return Json::Value();
    case 1: return Json::Value(in.ConsumeBool());
    case 2: return Json::Value(in.ConsumeIntegral<int32_t>());
    case 3: return Json::Value(static_cast<Json::Int64>(in.ConsumeIntegral<int64_t>()));
    case 4: return Json::Value(RandomReal(in));
    case 5: {
        const std::string s = in.ConsumeRandomLengthString(64);
        return Json::Value(s.data(), s.data() + s.size());
    }
    case 8: {
        const std::string s = RandomUtf8ish(in);
        return Json::Value(s.data(), s.data() + s.size());
    }
    case 6: {
        Json::Value list(Json::arrayValue);
        const int n = in.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < n; ++i) list.append(RandomTree(in, depth + 1));
        return list;
    }
    default: {
        Json::Value object(Json::objectValue);
        std::set<std::string> written_names;
        const int n = in.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < n; ++i) {
            // Names without zero bytes, and no two that are written alike (equal up to a
            // zero byte, or once ill-formed UTF-8 is replaced): they would be one member.
            std::string name = in.ConsumeRandomLengthString(16);
            for (char& c : name) c = c ? c : 'z';
            if (!written_names.insert(AsUtf8(name)).second) continue;
            object[name] = RandomTree(in, depth + 1);
        }
        return object;
    }
    }
}

// The "%#.16g" form with the trailing-zero rule, straight from the C library.
std::string ReferenceReal(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%#.16g", value);
    std::string s = text;
    if (s.back() == '.') return s + "0";
    if (s.back() != '0') return s;
    size_t last = s.size() - 1;
    while (s[last] == '0') --last;
    for (size_t i = last + 1; i-- > 0;) {
        if (s[i] >= '0' && s[i] <= '9') continue;
        return s[i] == '.' ? s.substr(0, last + 2) : s;
    }
    return s;
}

bool SameValue(const Json::Value& written, const Json::Value& read) {
    switch (written.type()) {
    case Json::nullValue: return read.isNull();
    case Json::booleanValue: return read.isBool() && read.asBool() == written.asBool();
    case Json::intValue:
    case Json::uintValue:
        if (!read.isIntegral()) return false;
        if (written.isInt64()) return read.isInt64() && read.asInt64() == written.asInt64();
        return read.isUInt64() && read.asUInt64() == written.asUInt64();
    case Json::realValue: {
        const double w = written.asDouble();
        if (rtcbridge::FormatReal(w) != ReferenceReal(w)) return false;
        if (!read.isDouble()) return false;
        return std::fabs(read.asDouble() - w) <= std::fabs(w) * 1e-15;
    }
    case Json::stringValue: return read.isString() && read.asString() == AsUtf8(CutAtZero(written.asString()));
    case Json::arrayValue:
        if (written.empty()) return read.isNull();
        if (!read.isArray() || read.size() != written.size()) return false;
        for (Json::ArrayIndex i = 0; i < written.size(); ++i) {
            if (!SameValue(written[i], read[i])) return false;
        }
        return true;
    case Json::objectValue:
        if (!read.isObject() || read.size() != written.size()) return false;
        for (auto it = written.begin(); it != written.end(); ++it) {
            const std::string name = AsUtf8(it.name());
            if (!read.isMember(name) || !SameValue(*it, read[name])) return false;
        }
        return true;
    }
    return false;
}

// Sixteen significant digits round the very largest doubles (magnitude above
// 1.797693134862315e308) past DBL_MAX, and a reader refuses such a number. Those texts
// are still checked digit for digit against "%#.16g"; they just cannot be read back.
bool HasRealPastTheLargestDouble(const Json::Value& v) {
    if (v.type() == Json::realValue) return std::fabs(v.asDouble()) > 1.797693134862315e308;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (HasRealPastTheLargestDouble(*it)) return true;
    }
    return false;
}

bool RealsFormatAsReference(const Json::Value& v) {
    if (v.type() == Json::realValue) return rtcbridge::FormatReal(v.asDouble()) == ReferenceReal(v.asDouble());
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!RealsFormatAsReference(*it)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Json::Value tree = RandomTree(in, 0);
    const std::string text = rtcbridge::WritePayload(tree);
    // One line feed, at the end; control bytes only ever appear escaped.
    if (text.empty() || text.back() != '\n') std::abort();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x20) std::abort();
    }
    // UTF-8 throughout, as every JSON text.
    if (AsUtf8(text) != text) std::abort();
    Json::Value read;
    Json::Reader reader;
    if (!reader.parse(text.data(), text.data() + text.size(), read, false)) {
        if (HasRealPastTheLargestDouble(tree) && RealsFormatAsReference(tree)) return 0;
        std::abort();
    }
    if (!SameValue(tree, read)) std::abort();
    return 0;
}
