// The uninstall entry's texts as another program may have written them: the type, the
// terminating zero and the length are the writer's to choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_text.h"

namespace {

// `text`'s units, with a terminating zero when `terminated`.
std::vector<wchar_t> Units(const std::wstring& text, bool terminated) {
    std::vector<wchar_t> u(text.begin(), text.end());
    if (terminated) u.push_back(L'\0');
    return u;
}

TEST(RegistryText, OnlyATerminatedStringWithinTheBuffer) {
    constexpr unsigned long kExpandSz = 2, kMultiSz = 7, kBinary = 3;
    const std::wstring fits(259, L'x'), exact(260, L'x');
    const struct {
        const char* name;
        unsigned long type;
        std::vector<wchar_t> units;
        size_t extraBytes;  // an odd byte count's last byte
        bool read;
        std::wstring text;
    } cases[] = {
        {"a folder", update::kRegSz, Units(L"C:\\Program Files\\VELA\\", true), 0, true, L"C:\\Program Files\\VELA\\"},
        {"259 units and the zero", update::kRegSz, Units(fits, true), 0, true, fits},
        {"260 units, no zero", update::kRegSz, Units(exact, false), 0, false, L""},
        {"no zero, room for it", update::kRegSz, Units(L"C:\\VELA", false), 0, true, L"C:\\VELA"},
        {"259 units, no zero", update::kRegSz, Units(fits, false), 0, true, fits},
        {"text after the zero is not taken", update::kRegSz, Units(std::wstring(L"C:\\A\0\\B", 7), true), 0, true,
         L"C:\\A"},
        {"empty value", update::kRegSz, {}, 0, true, L""},
        {"just the zero", update::kRegSz, Units(L"", true), 0, true, L""},
        {"an odd last byte is no unit", update::kRegSz, Units(L"C:\\VELA", false), 1, false, L""},
        {"expandable", kExpandSz, Units(L"%ProgramFiles%\\VELA", true), 0, false, L""},
        {"multi-string", kMultiSz, Units(L"C:\\VELA\0", true), 0, false, L""},
        {"binary", kBinary, Units(L"C:\\VELA", true), 0, false, L""},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char*>(c.units.data()),
                                         reinterpret_cast<const unsigned char*>(c.units.data() + c.units.size()));
        bytes.resize(bytes.size() + c.extraBytes, 0x41);
        std::wstring out = L"unchanged";
        EXPECT_EQ(update::RegistryText(c.type, bytes.data(), bytes.size(), out), c.read) << c.name;
        EXPECT_EQ(out, c.read ? c.text : L"unchanged") << c.name;
    }
}

TEST(RegistryText, MoreThanTheBufferIsNeverRead) {
    const std::vector<wchar_t> units = Units(std::wstring(300, L'x'), true);
    std::wstring out;
    EXPECT_FALSE(update::RegistryText(update::kRegSz, units.data(), units.size() * sizeof(wchar_t), out));
}

}  // namespace
