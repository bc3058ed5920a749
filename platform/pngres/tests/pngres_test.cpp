// The shared picture loader, in a program and in a DLL that both hold a picture 300.
#include <windows.h>

#include <gtest/gtest.h>

#include "pngres/png_resource.h"
#include "testsupport/library.h"

namespace {

// The image's pixel at (x, y) as 0xAARRGGBB, drawn through a 32-bit ARGB bitmap.
Gdiplus::ARGB PixelAt(Gdiplus::Image& image, int x, int y) {
    Gdiplus::Bitmap canvas(static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()),
                           PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&canvas);
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.DrawImage(&image, 0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()));
    }
    Gdiplus::Color c;
    canvas.GetPixel(x, y, &c);
    return c.GetValue();
}

class PngResource : public ::testing::Test {
protected:
    wincore::GdiplusSession gdiplus;
};

// The stream keeps its copy of the bytes: the pixels decode exactly, after the load.
TEST_F(PngResource, LoadsTheProgramsPictureExactly) {
    ASSERT_TRUE(gdiplus.ok());
    Gdiplus::Image* raw = nullptr;
    ASSERT_TRUE(LoadPngResource(300, &raw));
    wincore::ImagePtr image(raw);
    ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(image->GetWidth(), 3u);
    EXPECT_EQ(image->GetHeight(), 2u);
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*image, 2, 1), 0x800000FFu);
}

// Missing: false and *out untouched. Undecodable bytes: true, an image with a failed
// status that the caller owns.
TEST_F(PngResource, MissingLeavesOutUntouchedUndecodableStillLoads) {
    Gdiplus::Image* untouched = reinterpret_cast<Gdiplus::Image*>(0x1234);
    EXPECT_FALSE(LoadPngResource(4242, &untouched));
    EXPECT_FALSE(LoadPngResource(0, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<Gdiplus::Image*>(0x1234));
    EXPECT_EQ(LoadPngResource(4242), nullptr);

    Gdiplus::Image* raw = nullptr;
    ASSERT_TRUE(LoadPngResource(301, &raw));
    ASSERT_NE(raw, nullptr);
    wincore::ImagePtr image(raw);
    EXPECT_NE(image->GetLastStatus(), Gdiplus::Ok);
}

// A DLL's copy of the loader reads the DLL's own picture 300, not the program's.
TEST_F(PngResource, ADllLoadsItsOwnPicture) {
    testsupport::Library dll(L"pngres_test_dll.dll");
    const DWORD size = dll.Get<DWORD(__cdecl*)()>("PictureSize")();
    EXPECT_EQ(size, (5u << 16) | 4u);
}

}  // namespace
