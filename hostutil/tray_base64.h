#pragma once
// The tray's Base64 decoder: standard and URL-safe alphabets in one, "=" and "." as
// padding, groups of four taken from the start (the length need not be a multiple of
// four). No Windows here: the native build tests and fuzzes it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hostutil {

inline constexpr char kBase64Error[] = "Input is not valid base64-encoded data.";

// The decoded bytes, or nothing when the text is invalid (then `error`, when given,
// receives kBase64Error). A group's first two characters must be alphabet characters;
// a third that is not padding must be one, and only then is a fourth looked at (again
// padding or an alphabet character). Anything else where an alphabet character is
// required - white space and line breaks included - makes the text invalid, as does a
// last group of a single character. Empty text decodes to no bytes.
std::optional<std::vector<std::uint8_t>> DecodeTrayBase64(std::string_view text, const char** error = nullptr);

}  // namespace hostutil
