#pragma once
// The one chat-message request pipclient sends: a user has entered. 130 bytes, no
// terminating NUL, keys bare (the server's own format, not strict JSON). No Windows here.

#include <array>
#include <cstdint>

namespace hostutil {

inline constexpr std::size_t kChatRequestSize = 130;
using ChatRequest = std::array<std::uint8_t, kChatRequestSize>;

// The fixed probe values: the nickname "测试" in GBK and a nine-digit user id.
inline constexpr std::uint8_t kProbeNicknameGbk[4] = {0xB2, 0xE2, 0xCA, 0xD4};
inline constexpr char kProbeUserId[10] = "100860001";

ChatRequest BuildChatRequest() noexcept;

}  // namespace hostutil
