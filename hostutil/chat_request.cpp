#include "chat_request.h"

#include <cstring>
#include <string_view>

namespace hostutil {

namespace {
constexpr std::string_view kHead =
    R"({function: "addChatMessage",arguments:[{chatMessage:{context:"111",messageType:"USER_ENTER",nickname:")";
constexpr std::string_view kMiddle = R"(",userId:")";
constexpr std::string_view kTail = R"("}}]})";
static_assert(kHead.size() == 102 && kMiddle.size() == 10 && kTail.size() == 5);
static_assert(kHead.size() + sizeof kProbeNicknameGbk + kMiddle.size() + (sizeof kProbeUserId - 1) + kTail.size() ==
              kChatRequestSize);
}  // namespace

ChatRequest BuildChatRequest() noexcept {
    ChatRequest request{};
    std::uint8_t* out = request.data();
    auto put = [&out](const void* bytes, std::size_t n) {
        std::memcpy(out, bytes, n);
        out += n;
    };
    put(kHead.data(), kHead.size());
    put(kProbeNicknameGbk, sizeof kProbeNicknameGbk);
    put(kMiddle.data(), kMiddle.size());
    put(kProbeUserId, sizeof kProbeUserId - 1);
    put(kTail.data(), kTail.size());
    return request;
}

}  // namespace hostutil
