#pragma once
// A text of the system (a title, a class, an executable's name) as it goes into a list.

#include <stdexcept>
#include <string>
#include <string_view>

#include "wincore/text.h"

namespace hostutil {

// In UTF-8. A text the system could not convert fails the whole query (its export then
// gives "[]") rather than going into the list empty or wrong.
inline std::string ListedText(std::wstring_view wide) {
    std::optional<std::string> text = wincore::TryWideToUtf8(wide);
    if (!text) throw std::runtime_error("a text of the system could not be converted");
    return std::move(*text);
}

}  // namespace hostutil
