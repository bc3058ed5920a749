#pragma once
// The splash's pure logic: which logo frame comes next, which status text a
// paint shows, and the fixed layout the dialog draws. No Windows here: the
// native build tests it, and the splash's CxStatic and dialog call it.
//
//     Logo static, each paint:   load m_nFrameId; m_nFrameId = NextFrameId(m_nFrameId);
//     Status static, each paint: auto s = StatusTextForTick(m_nTextTick);
//                                draw s.text; m_nTextTick = s.next_tick;

#include <cstdint>
#include <string_view>

namespace splash {

// "PNG" resource ids of the splash library.
inline constexpr int kFirstFrame = 169;  // 169..198: the 30 logo frames, in order
inline constexpr int kLastFrame = 198;
inline constexpr int kRestFrame = 199;  // one more frame of the set; never shown
inline constexpr int kFrameCount = kLastFrame - kFirstFrame + 1;
inline constexpr int kBackground = 200;  // 600 x 400
inline constexpr int kWordmark = 201;    // 150 x 39

// The frame after `frame_id`: one more, and 169 again when that reaches 199, so
// the logo turns 169, 170, ..., 198, 169, ... (30 frames, 3 s per turn at 100 ms).
constexpr int NextFrameId(int frame_id) {
    const int next = frame_id + 1;
    return next >= kRestFrame ? kFirstFrame : next;
}

inline constexpr std::wstring_view kStatusBase = L"正在启动";

struct StatusPaint {
    std::wstring_view text;  // what this paint draws
    int next_tick = 0;       // m_nTextTick after the paint
};

// With t = m_nTextTick: t <= 7 one dot, 8..14 two dots, 15..21 three dots; at
// 22..28 the count restarts and this paint shows no dots. The tick then goes up
// by one. One dot thus holds for 8 paints the first time and 7 afterwards.
StatusPaint StatusTextForTick(int tick);

// The slogan under the wordmark, exactly: two spaces between neighbours, one
// between "戏" and "大".
inline constexpr std::wstring_view kSlogan = L"语  音  开  黑  •  游  戏 大  神";

// Layout, in pixels.
inline constexpr int kWidth = 600;
inline constexpr int kHeight = 400;
inline constexpr int kCornerEllipse = 4;
inline constexpr unsigned kTimerId = 1;
inline constexpr unsigned kTimerPeriodMs = 100;
inline constexpr std::uint32_t kClearColour = 0xFF0A8EFF;
inline constexpr std::uint32_t kTextColour = 0xFFF4F4F4;

struct Box {
    int x, y, width, height;
};
inline constexpr Box kFrameBox{220, 60, 140, 140};    // logo static; also its backdrop cut-out
inline constexpr Box kStatusBox{264, 309, 82, 17};    // status static; also its backdrop cut-out
inline constexpr Box kWordmarkSource{0, 0, 168, 57};  // larger than the picture: only the picture shows
inline constexpr int kWordmarkX = 224, kWordmarkY = 201;
inline constexpr int kSloganX = 203, kSloganY = 259, kSloganSize = 14;  // "Microsoft YaHei", bold
inline constexpr int kStatusTextSize = 12;                              // "Microsoft YaHei", bold

}  // namespace splash
