#pragma once
// Security descriptors for the tests, written in SDDL and turned into the self-relative
// bytes the system hands out. On Windows the system's own conversion does it; the native
// build has none, so it uses the small reader below, which knows the part of SDDL the
// tests write: "O:" and "G:" with an alias or an "S-1-..." SID, "D:" with the flags P,
// AI, AR or NO_ACCESS_CONTROL and entries "(A|D;flags;rights;;;sid)" (flags OI CI NP IO
// ID; rights FA FR FW FX GA GR GW GX SD RC WD WO or 0x...). Both runs take the same table,
// so the reader is checked against the system's conversion wherever that runs.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>
#endif

namespace sddl_bytes {

#ifdef _WIN32
inline std::vector<unsigned char> FromSddl(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ULONG size = 0;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, &size))
        throw std::runtime_error("not SDDL the system reads");
    std::vector<unsigned char> out(static_cast<unsigned char*>(sd), static_cast<unsigned char*>(sd) + size);
    ::LocalFree(sd);
    return out;
}
#else
namespace detail {
inline void Put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
inline void Add32(std::vector<unsigned char>& b, uint32_t v) {
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

inline std::vector<unsigned char> Sid(const std::wstring& text) {
    static const struct {
        const wchar_t* alias;
        const wchar_t* sid;
    } aliases[] = {
        {L"SY", L"S-1-5-18"}, {L"BA", L"S-1-5-32-544"}, {L"BU", L"S-1-5-32-545"},
        {L"AU", L"S-1-5-11"}, {L"IU", L"S-1-5-4"},      {L"WD", L"S-1-1-0"},
        {L"CO", L"S-1-3-0"},  {L"OW", L"S-1-3-4"},      {L"AC", L"S-1-15-2-1"},
    };
    std::wstring s = text;
    for (const auto& a : aliases)
        if (s == a.alias) s = a.sid;
    if (s.rfind(L"S-1-", 0) != 0) throw std::runtime_error("not a SID");
    std::vector<uint64_t> parts;
    for (size_t at = 4; at <= s.size();) {
        const size_t dash = s.find(L'-', at);
        const std::wstring part = s.substr(at, dash == std::wstring::npos ? std::wstring::npos : dash - at);
        parts.push_back(std::stoull(part));
        if (dash == std::wstring::npos) break;
        at = dash + 1;
    }
    std::vector<unsigned char> b{1, static_cast<unsigned char>(parts.size() - 1), 0, 0, 0, 0,
                                 0, static_cast<unsigned char>(parts[0])};
    for (size_t i = 1; i < parts.size(); ++i) Add32(b, static_cast<uint32_t>(parts[i]));
    return b;
}

// Two-letter names, each standing for bits: the bits of every name in `text`.
struct Named {
    const wchar_t* name;
    uint32_t bits;
};
template <size_t N>
uint32_t Bits(const std::wstring& text, const Named (&names)[N], const char* what) {
    uint32_t bits = 0;
    for (size_t at = 0; at < text.size(); at += 2) {
        bool known = false;
        for (const auto& n : names)
            if (text.compare(at, 2, n.name) == 0) bits |= n.bits, known = true;
        if (!known) throw std::runtime_error(what);
    }
    return bits;
}

inline uint32_t Rights(const std::wstring& text) {
    if (text.rfind(L"0x", 0) == 0) return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    static const Named names[] = {{L"FA", 0x1F01FF}, {L"FR", 0x120089},    {L"FW", 0x120116},   {L"FX", 0x1200A0},
                                  {L"GA", 1u << 28}, {L"GR", 0x80000000u}, {L"GW", 0x40000000}, {L"GX", 0x20000000},
                                  {L"SD", 0x10000},  {L"RC", 0x20000},     {L"WD", 0x40000},    {L"WO", 0x80000}};
    return Bits(text, names, "unknown right");
}

inline unsigned char AceFlags(const std::wstring& text) {
    static const Named names[] = {{L"OI", 0x1}, {L"CI", 0x2}, {L"NP", 0x4}, {L"IO", 0x8}, {L"ID", 0x10}};
    return static_cast<unsigned char>(Bits(text, names, "unknown flag"));
}

// "(type;flags;rights;;;sid)" as an ACE.
inline std::vector<unsigned char> Ace(const std::wstring& text) {
    std::vector<std::wstring> f;
    for (size_t at = 0;;) {
        const size_t semi = text.find(L';', at);
        f.push_back(text.substr(at, semi == std::wstring::npos ? std::wstring::npos : semi - at));
        if (semi == std::wstring::npos) break;
        at = semi + 1;
    }
    if (f.size() != 6 || (f[0] != L"A" && f[0] != L"D")) throw std::runtime_error("unknown entry");
    const std::vector<unsigned char> sid = Sid(f[5]);
    std::vector<unsigned char> b(8);
    b[0] = f[0] == L"A" ? 0 : 1;
    b[1] = AceFlags(f[1]);
    Put16(b, 2, static_cast<uint32_t>(8 + sid.size()));
    Put32(b, 4, Rights(f[2]));
    b.insert(b.end(), sid.begin(), sid.end());
    return b;
}
}  // namespace detail

inline std::vector<unsigned char> FromSddl(const std::wstring& sddl) {
    using namespace detail;
    std::vector<unsigned char> owner, group, dacl;
    uint16_t control = 0x8000;  // self-relative
    bool nullDacl = false;
    for (size_t at = 0; at < sddl.size();) {
        const wchar_t part = sddl[at];
        if (at + 1 >= sddl.size() || sddl[at + 1] != L':') throw std::runtime_error("not SDDL");
        // The part runs to the next "X:" outside the entries' parentheses.
        size_t end = at + 2;
        for (int depth = 0; end < sddl.size(); ++end) {
            if (sddl[end] == L'(') ++depth;
            if (sddl[end] == L')') --depth;
            if (depth == 0 && end + 1 < sddl.size() && sddl[end + 1] == L':') break;
        }
        const std::wstring body = sddl.substr(at + 2, end - at - 2);
        if (part == L'O') owner = Sid(body);
        if (part == L'G') group = Sid(body);
        if (part == L'D') {
            control |= 0x0004;  // DACL present
            const size_t open = body.find(L'(');
            const std::wstring flags = body.substr(0, open);
            if (flags == L"NO_ACCESS_CONTROL") nullDacl = true;
            for (size_t f = 0; f < flags.size() && !nullDacl;) {
                if (flags.compare(f, 2, L"AI") == 0)
                    control |= 0x0400, f += 2;
                else if (flags.compare(f, 2, L"AR") == 0)
                    control |= 0x0100, f += 2;
                else if (flags[f] == L'P')
                    control |= 0x1000, f += 1;
                else
                    throw std::runtime_error("unknown list flag");
            }
            std::vector<unsigned char> aces;
            size_t count = 0;
            for (size_t o = open; o != std::wstring::npos && o < body.size(); o = body.find(L'(', o + 1)) {
                const size_t close = body.find(L')', o);
                const std::vector<unsigned char> ace = Ace(body.substr(o + 1, close - o - 1));
                aces.insert(aces.end(), ace.begin(), ace.end());
                ++count;
            }
            if (!nullDacl) {
                dacl.assign(8, 0);
                dacl[0] = 2;
                Put16(dacl, 2, static_cast<uint32_t>(8 + aces.size()));
                Put16(dacl, 4, static_cast<uint32_t>(count));
                dacl.insert(dacl.end(), aces.begin(), aces.end());
            }
        }
        at = end;
    }
    std::vector<unsigned char> b(20, 0);
    b[0] = 1;
    Put16(b, 2, control);
    auto append = [&b](const std::vector<unsigned char>& part, size_t field) {
        if (part.empty()) return;
        Put32(b, field, static_cast<uint32_t>(b.size()));
        b.insert(b.end(), part.begin(), part.end());
    };
    append(owner, 4);
    append(group, 8);
    append(dacl, 16);
    return b;
}
#endif

}  // namespace sddl_bytes
