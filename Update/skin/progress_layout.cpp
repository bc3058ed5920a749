#include "skin/progress_layout.h"

#include <cmath>
#include <limits>

namespace update_skin {

double ProgressFraction(int pos, int lo, int hi) {
    if (hi == lo) {
        return 0.0;
    }
    return (static_cast<double>(pos) - lo) / (static_cast<double>(hi) - lo);
}

namespace {

// C++ truncation toward zero, kept inside int so that a position far outside
// the range cannot make the conversion undefined.
int Truncate(double v) {
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    if (!(v > kMin)) {
        return std::numeric_limits<int>::min();
    }
    if (!(v < kMax)) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(v);
}

}  // namespace

ProgressPaint ComputeProgressPaint(int pos, int lo, int hi, int client_width, int indicator_width, int indicator_height,
                                   std::wstring_view caption) {
    ProgressPaint p;
    p.fraction = ProgressFraction(pos, lo, hi);
    p.indicator = {Truncate(client_width * p.fraction - indicator_width), 0};
    p.bar = {0, indicator_height, client_width, kBarHeight};
    const int text_top = indicator_height + kTextGapBelowIndicator;
    if (pos >= 100) {
        p.text_origin = {client_width / 2 + kCaptionTextOffset, text_top};
        p.text.assign(caption);
        p.draw_text = !caption.empty();
    } else {
        p.text_origin = {client_width / 2 + kPercentTextOffset, text_top};
        p.text = std::to_wstring(pos) + L"%";
        p.draw_text = true;
    }
    return p;
}

InstallingStep NextInstallingStep(int step) {
    switch (step) {
    case 1: return {true, L"正在安装程序.", 2};
    case 2: return {true, L"正在安装程序..", 3};
    case 3: return {true, L"正在安装程序...", 1};
    default: return {false, {}, step};
    }
}

}  // namespace update_skin
