#pragma once
// What CxProgressCtrl draws for one paint, computed from the position, the range,
// the client size and the indicator picture's size. The Windows paint handler
// reads PBM_GETPOS and the range, calls ComputeProgressPaint, and then only draws:
//
//     1. the backdrop cut-out (m_nBkX, m_nBkY, w, h) at (0, 0);
//     2. the indicator at `indicator` in its own size;
//     3. the bar: ComputeRoundedBar(bar.x, bar.y, bar.width, bar.height,
//        kBarRadius, fraction) in kBarTrack / kBarFill;
//     4. `text` at `text_origin` (font "新宋体" 24 px regular, white, default
//        string format, zero-sized layout rectangle) when `draw_text` is set.
//
// The installing caption (TIMER_INSTALLING) comes from NextInstallingStep below.

#include <string>
#include <string_view>

#include "skin/geometry.h"

namespace update_skin {

inline constexpr int kBarHeight = 18;
inline constexpr float kBarRadius = 9.0f;
inline constexpr Argb kBarTrack = 0xFF108CFE;  // red 16, green 140, blue 254
inline constexpr Argb kBarFill = 0xFFFFFFFF;
inline constexpr int kProgressTextSize = 24;
inline constexpr int kTextGapBelowIndicator = 28;  // text top = indicator height + 28
inline constexpr int kPercentTextOffset = -10;     // from the centre of the control
inline constexpr int kCaptionTextOffset = -90;

// (pos - lo) / (hi - lo) in double precision. An empty range (hi == lo) has no
// progress to show and gives 0 instead of dividing by zero.
double ProgressFraction(int pos, int lo, int hi);

struct ProgressPaint {
    double fraction = 0;
    Point indicator;  // truncate(w * f - iw), 0: right edge at the progress point
    Rect bar;         // (0, ih, w, 18)
    bool draw_text = false;
    Point text_origin;
    std::wstring text;  // "42%", or the caption at 100 and more
};

ProgressPaint ComputeProgressPaint(int pos, int lo, int hi, int client_width, int indicator_width, int indicator_height,
                                   std::wstring_view caption);

// The installing animation: the owner's timer calls this with m_nAnimStep, sets
// the control's caption to `caption`, stores `next_step` and invalidates the
// control. The step starts at kFirstInstallingStep, so the first tick shows three
// dots. A step outside 1..3 is left as it is (valid == false, nothing changes).
inline constexpr int kFirstInstallingStep = 3;
inline constexpr unsigned kTimerInstalling = 1;
inline constexpr unsigned kTimerInstallingPeriodMs = 1000;

struct InstallingStep {
    bool valid = false;
    std::wstring_view caption;
    int next_step = 0;
};

InstallingStep NextInstallingStep(int step);

}  // namespace update_skin
