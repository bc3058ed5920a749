#pragma once
// CxButton's mouse states, without the window. The Windows button keeps one
// ButtonMouse and calls the matching function from each handler; when it returns
// true the handler invalidates the whole client area (with erase). Every handler
// except WM_MOUSELEAVE then passes the message on to the standard button
// procedure, as before.
//
//     WM_MOUSEMOVE:   if (NeedsTracking(m)) { ok = TrackMouseEvent(HOVER|LEAVE, 1 ms);
//                                             TrackingRequested(m, ok); SetCursor(hand); }
//     WM_MOUSEHOVER:  if (MouseHover(m)) Invalidate();
//     WM_MOUSELEAVE:  MouseLeave(m); Invalidate(); return 0;
//     WM_LBUTTONDOWN: LeftButtonDown(m); Invalidate();
//     WM_LBUTTONUP:   LeftButtonUp(m); Invalidate();
//     WM_PAINT:       id = PictureForState(m.state, pictures); load it if id != 0.

#include <cstdint>

#include "skin/dialog_layout.h"

namespace update_skin {

inline constexpr int kStateNormal = 0;   // STATE_NORMAL
inline constexpr int kStatePressed = 1;  // STATE_PRESSED
inline constexpr int kStateHover = 2;    // STATE_HOVER

struct ButtonMouse {
    int state = kStateNormal;  // m_nState
    bool hover = false;        // m_bHover: hover entered since the pointer came in
    bool tracking = false;     // m_bTracking: hover/leave tracking requested
};

// A pointer move asks for tracking (and sets the hand cursor) while none is pending.
constexpr bool NeedsTracking(const ButtonMouse& m) { return !m.tracking; }
constexpr void TrackingRequested(ButtonMouse& m, bool succeeded) { m.tracking = succeeded; }

// Hover enters once per visit: the state becomes hover and tracking is cleared so
// that the next move requests it again. Returns whether to invalidate.
constexpr bool MouseHover(ButtonMouse& m) {
    if (m.hover) {
        return false;
    }
    m.hover = true;
    m.state = kStateHover;
    m.tracking = false;
    return true;
}

constexpr void MouseLeave(ButtonMouse& m) {
    m.tracking = false;
    m.hover = false;
    m.state = kStateNormal;
}

constexpr void LeftButtonDown(ButtonMouse& m) { m.state = kStatePressed; }

// After a click the button shows the normal picture (not hover) until the pointer
// leaves and comes back, because `hover` stays set.
constexpr void LeftButtonUp(ButtonMouse& m) { m.state = kStateNormal; }

// The picture id for a state; 0 (none) for an unknown state. With 0 the button
// keeps drawing the picture it drew last.
constexpr std::uint32_t PictureForState(int state, const ButtonPictures& p) {
    switch (state) {
    case kStateNormal: return p.normal;
    case kStatePressed: return p.pressed;
    case kStateHover: return p.hover;
    default: return 0;
    }
}

}  // namespace update_skin
