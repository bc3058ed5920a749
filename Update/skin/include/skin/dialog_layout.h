#pragma once
// The update dialog's fixed layout, in pixels, and the picture ids of its
// controls. The Windows dialog moves every control to the rectangle given here,
// sets each CxButton's backdrop cut-out to (rect.x, rect.y) and its three
// picture ids from `pictures`, and changes nothing else by arithmetic of its own:
//
//     const auto layout = update_skin::ComputeDialogLayout(m_nWidth, m_nHeight, m_bCollapsed, m_bAgreed);
//     Place(m_btnInstall, layout.install);    // MoveWindow + m_nBkX/m_nBkY + ids
//
// Folding: SetOptionsCollapsed sets m_nHeight = HeightAfterFold(m_nHeight, collapse),
// resizes the window and its region, then places `agreement` and `custom` again.

#include <cstdint>

#include "skin/geometry.h"

namespace update_skin {

// "PNG" resource ids of the updater.
namespace picture {
inline constexpr std::uint16_t kIndicator = 130;             // sailing boat, 45 x 40
inline constexpr std::uint16_t kBackgroundChoosing = 141;    // 640 x 360
inline constexpr std::uint16_t kBackgroundInstalling = 142;  // 640 x 340
inline constexpr std::uint16_t kInstallNormal = 143;
inline constexpr std::uint16_t kInstallPale = 144;  // agreement not ticked
inline constexpr std::uint16_t kInstallPressed = 145;
inline constexpr std::uint16_t kClosePressed = 146;
inline constexpr std::uint16_t kCloseNormal = 147;
inline constexpr std::uint16_t kMinimizePressed = 148;
inline constexpr std::uint16_t kMinimizeNormal = 149;
inline constexpr std::uint16_t kBrowsePressed = 150;
inline constexpr std::uint16_t kBrowseNormal = 151;
inline constexpr std::uint16_t kFoldHover = 152;
inline constexpr std::uint16_t kFoldNormal = 153;
inline constexpr std::uint16_t kBrowseHover = 157;
inline constexpr std::uint16_t kTickedNormal = 158;
inline constexpr std::uint16_t kTickedPressed = 159;
inline constexpr std::uint16_t kEmptyNormal = 161;
inline constexpr std::uint16_t kEmptyPressed = 162;
inline constexpr std::uint16_t kEmptyHover = 164;
inline constexpr std::uint16_t kTickedHover = 165;
inline constexpr std::uint16_t kFoldPressed = 166;
inline constexpr std::uint16_t kCustomPressed = 167;
inline constexpr std::uint16_t kCustomHover = 168;
inline constexpr std::uint16_t kCustomNormal = 169;
}  // namespace picture

inline constexpr int kDialogWidth = 640;
inline constexpr int kFoldedHeight = 340;
inline constexpr int kUnfoldedHeight = 360;
inline constexpr int kFoldStep = 20;
inline constexpr int kCornerEllipse = 16;            // region corners, 16 x 16
inline constexpr Argb kDialogClear = 0xFF0A8EFF;     // under the background picture
inline constexpr Point kVersionTextOrigin{109, 16};  // right of the logo
inline constexpr int kVersionTextSize = 14;          // "新宋体", bold, white

// Picture ids of a CxButton per state; 0 = none.
struct ButtonPictures {
    std::uint32_t normal = 0;
    std::uint32_t pressed = 0;
    std::uint32_t hover = 0;
    friend bool operator==(const ButtonPictures&, const ButtonPictures&) = default;
};

struct Placement {
    Rect rect;                // window position and size; also the backdrop cut-out
    ButtonPictures pictures;  // buttons only
};

struct DialogLayout {
    Placement progress;  // the indicator is picture 130; backdrop cut-out = rect
    Placement install;
    Placement install_dir;  // the edit box
    Placement browse;
    Placement close;
    Placement minimize;
    Placement agreement;
    Placement custom;
    // The template's owner-drawn statics 1004..1010: side by side right of the window
    // (x from w), where they cover nothing of the dialog and never need drawing.
    Rect empty_statics[7];
};
inline constexpr int kEmptyStaticWidth = 45;
inline constexpr int kEmptyStaticHeight = 37;

// The layout for a dialog of width w and height h, with the pictures that follow
// from the fold state and the agreement tick (install button 143 or 144,
// agreement line 158/159/165 or 161/162/164, custom label 169/167/168 folded or
// 153/166/152 unfolded at its own place).
DialogLayout ComputeDialogLayout(int w, int h, bool collapsed, bool agreed);

// Folding takes 20 pixels off the height, unfolding adds them.
constexpr int HeightAfterFold(int height, bool collapse) { return collapse ? height - kFoldStep : height + kFoldStep; }

// Top-left that centres a window on a screen (integer division).
constexpr Point CentreOnScreen(int screen_width, int screen_height, int width, int height) {
    return {(screen_width - width) / 2, (screen_height - height) / 2};
}

}  // namespace update_skin
