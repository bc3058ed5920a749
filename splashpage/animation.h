#pragma once
// The splash's animation steps, one per paint: which logo frame comes next and which
// status text shows. No Windows here: the native build tests the sequences.

#include <string_view>

namespace splashpage {

inline constexpr int kFirstLogoFrame = 169;
inline constexpr int kLogoFrameEnd = 199;  // one past the last frame shown (199 is never shown)

// The frame id that follows `frame`: 169, 170, ..., 198, then 169 again.
constexpr int NextLogoFrame(int frame) noexcept {
    const int next = frame + 1;
    return next == kLogoFrameEnd ? kFirstLogoFrame : next;
}

// The status text for a paint with tick counter `tick`, and the counter for the next
// paint. One dot up to tick 7, two up to 14, three up to 21; at 22..28 the counter
// restarts and the text has no dots, so the first turn holds one dot for 8 paints and
// later turns for 7.
struct StatusStep {
    std::wstring_view text;
    int next_tick;
};

constexpr StatusStep StatusTextStep(int tick) noexcept {
    if (tick <= 7) return {L"正在启动.", tick + 1};
    if (tick <= 14) return {L"正在启动..", tick + 1};
    if (tick <= 21) return {L"正在启动...", tick + 1};
    if (tick <= 28) return {L"正在启动", 1};
    return {L"正在启动", tick + 1};  // past 28 the counter only grows; the text stays bare
}

}  // namespace splashpage
