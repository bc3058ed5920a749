// Fuzz target for WrapLines: random text over a small alphabet rich in spaces,
// CR and LF, random widths. Every call must end, and each line must fit the width
// unless it is a single character or ends in a lone newline character (neither
// of which the rules measure on its own).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "skin/text_wrap.h"

namespace {

int Extent(std::wstring_view s) {
    int w = 0;
    for (wchar_t c : s) w += (c >= 0x2E80) ? 14 : 7;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = data[0] % 80;
    const bool multi_line = (data[1] & 1) != 0;
    static const wchar_t kAlphabet[] = {L'a', L'b', L' ', L' ', L'\r', L'\n', L'\t', L'立', L'x', L'.'};
    std::wstring text;
    for (std::size_t i = 2; i < size; ++i) text.push_back(kAlphabet[data[i] % (sizeof(kAlphabet) / sizeof(wchar_t))]);

    const auto lines = update_skin::WrapLines(text, width, multi_line, Extent);
    std::size_t total = 0;
    for (const auto& line : lines) {
        total += line.size();
        const bool ends_in_newline = !line.empty() && (line.back() == L'\r' || line.back() == L'\n');
        if (multi_line && line.size() > 1 && !ends_in_newline && Extent(line) > width) std::abort();
    }
    if (total > text.size()) std::abort();
    return 0;
}
