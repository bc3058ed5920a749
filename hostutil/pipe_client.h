#pragma once
// The chat-message pipe probe.

#include <cstdint>

namespace hostutil {

inline constexpr wchar_t kChatPipeName[] = L"\\\\.\\pipe\\ashgrove_pavo_danmu";

// Sends the one 130-byte request to the chat-message server's pipe and prints what
// happened to the standard output. 0 when the whole request was written, else -1.
std::int32_t ProbeChatPipe() noexcept;

}  // namespace hostutil
