#include "payload_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rtcbridge {
namespace {

// Output buffer: payloads are small, so they are built in a buffer on the stack and
// copied into the result once; larger ones move to the heap, doubling each time.
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Makes room for n more bytes and returns where they go; Commit says how many.
    char* Reserve(size_t n) {
        if (static_cast<size_t>(end_ - cur_) < n) Grow(n);
        return cur_;
    }
    void Commit(char* new_cur) { cur_ = new_cur; }

    void Put(char c) {
        *Reserve(1) = c;
        ++cur_;
    }
    void Put(const char* text, size_t n) {
        std::memcpy(Reserve(n), text, n);
        cur_ += n;
    }
    template <size_t N>
    void PutLiteral(const char (&text)[N]) {
        Put(text, N - 1);
    }

    std::string Take() const { return std::string(begin_, cur_); }

private:
    void Grow(size_t n) {
        const size_t used = static_cast<size_t>(cur_ - begin_);
        size_t capacity = static_cast<size_t>(end_ - begin_) * 2;
        if (capacity < used + n) capacity = used + n;
        auto bigger = std::make_unique<char[]>(capacity);
        std::memcpy(bigger.get(), begin_, used);
        heap_ = std::move(bigger);
        begin_ = heap_.get();
        cur_ = begin_ + used;
        end_ = begin_ + capacity;
    }

    char local_[1024];
    std::unique_ptr<char[]> heap_;
    char* begin_ = local_;
    char* cur_ = local_;
    char* end_ = local_ + sizeof(local_);
};

// What each byte of a string becomes: 0 copied as it is, 'u' written \u00XX, '8' the
// start of a UTF-8 sequence to be checked, another letter written as backslash plus that
// letter.
struct EscapeTable {
    char code[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) code[c] = 'u';
        for (int c = 0x80; c < 0x100; ++c) code[c] = '8';
        code[static_cast<unsigned char>('"')] = '"';
        code[static_cast<unsigned char>('\\')] = '\\';
        code[static_cast<unsigned char>('\b')] = 'b';
        code[static_cast<unsigned char>('\f')] = 'f';
        code[static_cast<unsigned char>('\n')] = 'n';
        code[static_cast<unsigned char>('\r')] = 'r';
        code[static_cast<unsigned char>('\t')] = 't';
    }
};
constexpr EscapeTable kEscape;
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The length of the well-formed UTF-8 sequence that starts at `s` (its first byte 0x80 or
// above), by the table of well-formed byte sequences of the Unicode standard: no overlong
// forms, no encoded surrogates, nothing above U+10FFFF. 0 when it is not one; `bad` then
// holds the length of its maximal subpart (the bytes that could begin a sequence, at least
// one), which is written as one U+FFFD.
size_t Utf8SequenceLength(const unsigned char* s, const unsigned char* end, size_t& bad) {
    const unsigned char lead = s[0];
    size_t follow = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first byte that follows
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        if (lead == 0xE0) low = 0xA0;   // below: overlong
        if (lead == 0xED) high = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        if (lead == 0xF0) low = 0x90;   // below: overlong
        if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
    } else {
        bad = 1;  // a continuation byte, C0, C1 or F5 to FF
        return 0;
    }
    for (size_t i = 1; i <= follow; ++i) {
        if (s + i == end || s[i] < low || s[i] > high) {
            bad = i;
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return follow + 1;
}

void WriteString(Buffer& out, const char* text, size_t length) {
    // The text ends at its first zero byte.
    if (const void* zero = std::memchr(text, 0, length)) {
        length = static_cast<size_t>(static_cast<const char*>(zero) - text);
    }
    // Worst case every byte becomes \u00XX (a byte of no UTF-8 sequence only the three of
    // U+FFFD), plus the two quotes.
    char* p = out.Reserve(length * 6 + 2);
    *p++ = '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const auto* end = s + length;
    while (s != end) {
        const unsigned char* run = s;
        while (s != end && kEscape.code[*s] == 0) ++s;
        const size_t n = static_cast<size_t>(s - run);
        std::memcpy(p, run, n);
        p += n;
        if (s == end) break;
        const char code = kEscape.code[*s];
        if (code == '8') {
            // JSON texts are UTF-8: a well-formed sequence is copied as it is, anything
            // else becomes U+FFFD, so a client's strict parser never drops the event.
            size_t bad = 0;
            if (const size_t valid = Utf8SequenceLength(s, end, bad)) {
                std::memcpy(p, s, valid);
                p += valid;
                s += valid;
            } else {
                *p++ = '\xEF';
                *p++ = '\xBF';
                *p++ = '\xBD';
                s += bad;
            }
            continue;
        }
        *p++ = '\\';
        if (code == 'u') {
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = kUpperHex[*s >> 4];
            *p++ = kUpperHex[*s & 0x0F];
        } else {
            *p++ = code;
        }
        ++s;
    }
    *p++ = '"';
    out.Commit(p);
}

template <typename Integer>
void WriteInteger(Buffer& out, Integer value) {
    char* p = out.Reserve(24);
    out.Commit(std::to_chars(p, p + 24, value).ptr);
}

// "%#.16g" built from the 16 significant digits of the scientific form, which
// std::to_chars gives exactly as printf would and without consulting any locale; then
// the trailing-zero rule. Returns the number of characters written to `text`.
size_t FormatRealTo(char* text, double value) {
    if (!std::isfinite(value)) {
        // Not a JSON number: written as jsoncpp has always written them.
        const char* form = std::isnan(value) ? "null" : value < 0 ? "-1e+9999" : "1e+9999";
        const size_t n = std::strlen(form);
        std::memcpy(text, form, n);
        return n;
    }
    char sci[40];
    const char* sci_end = std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific, 15).ptr;
    // sci: [-]d.ddddddddddddddde(+|-)xx[x]
    const char* digits_at = sci;
    char* p = text;
    if (*digits_at == '-') {
        *p++ = '-';
        ++digits_at;
    }
    const char* e = static_cast<const char*>(std::memchr(digits_at, 'e', static_cast<size_t>(sci_end - digits_at)));
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, sci_end, exponent);

    if (exponent < -4 || exponent >= 16) {
        // The exponent form: every digit kept, and the trailing-zero rule never cuts
        // into an exponent, so the text stays whole.
        const size_t n = static_cast<size_t>(sci_end - digits_at);
        std::memcpy(p, digits_at, n);
        return static_cast<size_t>(p + n - text);
    }

    char digits[16];
    digits[0] = digits_at[0];
    std::memcpy(digits + 1, digits_at + 2, 15);
    if (exponent >= 0) {
        std::memcpy(p, digits, static_cast<size_t>(exponent) + 1);
        p += exponent + 1;
        *p++ = '.';
        std::memcpy(p, digits + exponent + 1, static_cast<size_t>(15 - exponent));
        p += 15 - exponent;
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > exponent; --i) *p++ = '0';
        std::memcpy(p, digits, 16);
        p += 16;
    }

    if (p[-1] == '0') {
        // Back to the last non-zero character (the point at the latest), keep one zero
        // after it.
        char* last = p - 1;
        while (*last == '0') --last;
        p = last + 1;
        *p++ = '0';
    } else if (p[-1] == '.') {
        // Sixteen integer digits leave "%#.16g" ending in its point, which is not a JSON
        // number; the zero that the rule keeps elsewhere is added here too.
        *p++ = '0';
    }
    return static_cast<size_t>(p - text);
}

void WriteValue(Buffer& out, const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue: out.PutLiteral("null"); break;
    case Json::intValue: WriteInteger(out, value.asLargestInt()); break;
    case Json::uintValue: WriteInteger(out, value.asLargestUInt()); break;
    case Json::realValue: {
        char* p = out.Reserve(40);
        out.Commit(p + FormatRealTo(p, value.asDouble()));
        break;
    }
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end)) {
            WriteString(out, begin, static_cast<size_t>(end - begin));
        } else {
            out.PutLiteral("\"\"");
        }
        break;
    }
    case Json::booleanValue:
        if (value.asBool()) {
            out.PutLiteral("true");
        } else {
            out.PutLiteral("false");
        }
        break;
    case Json::arrayValue: {
        if (value.empty()) {
            out.PutLiteral("null");
            break;
        }
        out.Put('[');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out.Put(',');
            first = false;
            WriteValue(out, *it);
        }
        out.Put(']');
        break;
    }
    case Json::objectValue: {
        // jsoncpp keeps members in a map ordered by memcmp of the names, which is the
        // ascending byte order the payloads use.
        out.Put('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out.Put(',');
            first = false;
            const char* name_end = nullptr;
            const char* name = it.memberName(&name_end);
            WriteString(out, name, static_cast<size_t>(name_end - name));
            out.Put(':');
            WriteValue(out, *it);
        }
        out.Put('}');
        break;
    }
    }
}

}  // namespace

std::string WritePayload(const Json::Value& root) {
    Buffer out;
    WriteValue(out, root);
    out.Put('\n');
    return out.Take();
}

std::string FormatReal(double value) {
    char text[40];
    return std::string(text, FormatRealTo(text, value));
}

}  // namespace rtcbridge
