#include "skin/dialog_layout.h"

namespace update_skin {

DialogLayout ComputeDialogLayout(int w, int h, bool collapsed, bool agreed) {
    using namespace picture;
    DialogLayout l;
    l.progress = {{145, 120, 360, 120}, {}};
    l.install = {{245, 230, 160, 36}, {agreed ? kInstallNormal : kInstallPale, kInstallPressed, 0}};
    l.install_dir = {{205, 281, 240, 26}, {}};
    l.browse = {{455, 281, 60, 26}, {kBrowseNormal, kBrowsePressed, kBrowseHover}};
    l.close = {{w - 33, 4, 25, 25}, {kCloseNormal, kClosePressed, 0}};
    l.minimize = {{w - 64, 4, 25, 25}, {kMinimizeNormal, kMinimizePressed, 0}};
    l.agreement = {{10, h - 22, 196, 12},
                   agreed ? ButtonPictures{kTickedNormal, kTickedPressed, kTickedHover}
                          : ButtonPictures{kEmptyNormal, kEmptyPressed, kEmptyHover}};
    l.custom = collapsed ? Placement{{w - 83, h - 22, 73, 11}, {kCustomNormal, kCustomPressed, kCustomHover}}
                         : Placement{{w - 49, h - 22, 39, 11}, {kFoldNormal, kFoldPressed, kFoldHover}};
    for (int i = 0; i < 7; ++i)
        l.empty_statics[i] = {w + i * kEmptyStaticWidth, 0, kEmptyStaticWidth, kEmptyStaticHeight};
    return l;
}

}  // namespace update_skin
