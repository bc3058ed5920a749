#include "splash_logic.h"

namespace splash {

StatusPaint StatusTextForTick(int tick) {
    if (tick <= 7) {
        return {L"正在启动.", tick + 1};
    }
    if (tick <= 14) {
        return {L"正在启动..", tick + 1};
    }
    if (tick <= 21) {
        return {L"正在启动...", tick + 1};
    }
    // 22 and on: the count starts again and this paint shows the bare text.
    return {kStatusBase, 1};
}

}  // namespace splash
