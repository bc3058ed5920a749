// LoadPngResource: the program's own pictures, and nothing touched when one is missing.

#include <gtest/gtest.h>

#include <windows.h>

#include "controls_dialog.h"
#include "controls_pixels.h"
#include "pngres/png_resource.h"
#include "wincore/gdiplus.h"

namespace update_controls_test {
namespace {

// ---- LoadPngResource ----------------------------------------------------------------

TEST(LoadPngResource, LoadsOwnPicturesAndLeavesOutUntouchedWhenMissing) {
    wincore::GdiplusSession gdiplus;
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadPngResource(pic::kIndicator, &image));
    wincore::ImagePtr owned(image);
    EXPECT_EQ(owned->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(owned->GetWidth(), 45u);
    EXPECT_EQ(owned->GetHeight(), 40u);
    // The stream owns the copied bytes: decoding long after the load still works.
    const Argb boat = Decode(pic::kIndicator);
    EXPECT_EQ(boat.width, 45);

    Gdiplus::Image* untouched = reinterpret_cast<Gdiplus::Image*>(0x1234);
    EXPECT_FALSE(LoadPngResource(4242, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<Gdiplus::Image*>(0x1234));
    EXPECT_FALSE(LoadPngResource(0, &untouched));
    EXPECT_EQ(LoadPngResource(4242), nullptr);
}

}  // namespace
}  // namespace update_controls_test
