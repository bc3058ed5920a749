#include "skin/dialog_layout.h"

#include <gtest/gtest.h>

#include "skin/button_state.h"

namespace {

using update_skin::ButtonPictures;
using update_skin::ComputeDialogLayout;
using update_skin::Point;
using update_skin::Rect;

void ExpectPlacement(const update_skin::Placement& p, Rect rect, ButtonPictures pictures) {
    EXPECT_EQ(p.rect, rect);
    EXPECT_EQ(p.pictures, pictures);
}

TEST(DialogLayout, StartsFoldedAndTickedAtTheTabledPlaces) {
    const auto l = ComputeDialogLayout(640, 340, /*collapsed=*/true, /*agreed=*/true);
    ExpectPlacement(l.progress, {145, 120, 360, 120}, {});
    ExpectPlacement(l.install, {245, 230, 160, 36}, {143, 145, 0});
    ExpectPlacement(l.install_dir, {205, 281, 240, 26}, {});
    ExpectPlacement(l.browse, {455, 281, 60, 26}, {151, 150, 157});
    ExpectPlacement(l.close, {607, 4, 25, 25}, {147, 146, 0});
    ExpectPlacement(l.minimize, {576, 4, 25, 25}, {149, 148, 0});
    ExpectPlacement(l.agreement, {10, 318, 196, 12}, {158, 159, 165});
    ExpectPlacement(l.custom, {557, 318, 73, 11}, {169, 167, 168});
}

TEST(DialogLayout, UnfoldingMovesTheLabelsAndFoldingBringsThemBack) {
    using update_skin::HeightAfterFold;
    const int unfolded = HeightAfterFold(update_skin::kFoldedHeight, /*collapse=*/false);
    EXPECT_EQ(unfolded, 360);
    const auto open = ComputeDialogLayout(640, unfolded, false, true);
    ExpectPlacement(open.agreement, {10, 338, 196, 12}, {158, 159, 165});
    ExpectPlacement(open.custom, {591, 338, 39, 11}, {153, 166, 152});

    const int folded = HeightAfterFold(unfolded, /*collapse=*/true);
    EXPECT_EQ(folded, 340);
    const auto back = ComputeDialogLayout(640, folded, true, true);
    const auto first = ComputeDialogLayout(640, 340, true, true);
    EXPECT_EQ(back.agreement.rect, first.agreement.rect);
    EXPECT_EQ(back.custom.rect, first.custom.rect);
    EXPECT_EQ(back.custom.pictures, first.custom.pictures);
    // The background picture 141 is 360 high: it covers both heights.
    EXPECT_EQ(update_skin::kUnfoldedHeight, 360);
}

// The template's empty owner-drawn statics lie outside the window in every state, and
// apart from each other: nothing of the dialog is under them, so nothing is drawn there.
TEST(DialogLayout, EmptyStaticsCoverNothing) {
    for (int h : {340, 360})
        for (bool collapsed : {true, false}) {
            const auto l = ComputeDialogLayout(640, h, collapsed, true);
            const Rect window{0, 0, 640, h};
            const Rect controls[] = {l.progress.rect, l.install.rect,  l.install_dir.rect, l.browse.rect,
                                     l.close.rect,    l.minimize.rect, l.agreement.rect,   l.custom.rect};
            auto overlaps = [](const Rect& a, const Rect& b) {
                return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
            };
            for (int i = 0; i < 7; ++i) {
                const Rect& s = l.empty_statics[i];
                EXPECT_EQ(s.width, 45);
                EXPECT_EQ(s.height, 37);
                EXPECT_FALSE(overlaps(s, window)) << i;
                for (const Rect& c : controls) EXPECT_FALSE(overlaps(s, c)) << i;
                for (int j = 0; j < i; ++j) EXPECT_FALSE(overlaps(s, l.empty_statics[j])) << i << "," << j;
            }
        }
}

TEST(DialogLayout, UntickedAgreementShowsThePaleButtonAndEmptyBox) {
    const auto l = ComputeDialogLayout(640, 340, true, /*agreed=*/false);
    EXPECT_EQ(l.install.pictures, (ButtonPictures{144, 145, 0}));
    EXPECT_EQ(l.agreement.pictures, (ButtonPictures{161, 162, 164}));
}

TEST(DialogLayout, CentresWithIntegerDivision) {
    EXPECT_EQ(update_skin::CentreOnScreen(1024, 768, 640, 340), (Point{192, 214}));
    EXPECT_EQ(update_skin::CentreOnScreen(1023, 767, 640, 340), (Point{191, 213}));
    EXPECT_EQ(update_skin::CentreOnScreen(600, 300, 640, 340), (Point{-20, -20}));
}

TEST(ButtonStates, HoverPressReleaseAndLeave) {
    using namespace update_skin;
    ButtonMouse m;
    ASSERT_TRUE(NeedsTracking(m));
    TrackingRequested(m, true);
    EXPECT_FALSE(NeedsTracking(m));
    EXPECT_EQ(m.state, kStateNormal);  // a move alone changes no picture

    EXPECT_TRUE(MouseHover(m));
    EXPECT_EQ(m.state, kStateHover);
    EXPECT_TRUE(NeedsTracking(m));  // the next move asks again
    TrackingRequested(m, true);
    EXPECT_FALSE(MouseHover(m));  // hover enters once per visit

    LeftButtonDown(m);
    EXPECT_EQ(m.state, kStatePressed);
    LeftButtonUp(m);
    EXPECT_EQ(m.state, kStateNormal);  // normal, not hover, after a click
    EXPECT_FALSE(MouseHover(m));
    EXPECT_EQ(m.state, kStateNormal);

    MouseLeave(m);
    EXPECT_EQ(m.state, kStateNormal);
    EXPECT_FALSE(m.hover);
    EXPECT_TRUE(NeedsTracking(m));
    EXPECT_TRUE(MouseHover(m));  // back again: hover shows
    EXPECT_EQ(m.state, kStateHover);

    ButtonMouse failed;
    TrackingRequested(failed, false);  // a refused request is asked for again
    EXPECT_TRUE(NeedsTracking(failed));
}

TEST(ButtonStates, PictureForEachState) {
    using namespace update_skin;
    const ButtonPictures browse{151, 150, 157};
    EXPECT_EQ(PictureForState(kStateNormal, browse), 151u);
    EXPECT_EQ(PictureForState(kStatePressed, browse), 150u);
    EXPECT_EQ(PictureForState(kStateHover, browse), 157u);
    EXPECT_EQ(PictureForState(3, browse), 0u);
    EXPECT_EQ(PictureForState(-1, browse), 0u);
    // The close button has no hover picture: it keeps the last one drawn.
    EXPECT_EQ(PictureForState(kStateHover, ButtonPictures{147, 146, 0}), 0u);
}

}  // namespace
