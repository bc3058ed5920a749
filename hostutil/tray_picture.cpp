// Pictures made into the tray's icon, through GDI+'s flat API.

#include "tray_picture.h"

#include <cstdio>
#include <utility>

#include <windows.h>
// After windows.h:
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include "wincore/com.h"
#include "wincore/gdiplus.h"
#include "wincore/unique_resource.h"

namespace hostutil::tray {

namespace {

namespace gp = Gdiplus::DllExports;

// A GDI+ bitmap as a top-down 32-bit device-independent bitmap of the same size; the
// alpha channel is kept when the image has one (otherwise the pixels are opaque).
struct Dib {
    wincore::UniqueHBitmap bitmap;
    int width = 0, height = 0;
    bool has_alpha = false;
};

bool ToDib(Gdiplus::GpBitmap* image, Dib& out) {
    UINT width = 0, height = 0;
    Gdiplus::PixelFormat format = 0;
    if (gp::GdipGetImageWidth(image, &width) != Gdiplus::Ok || gp::GdipGetImageHeight(image, &height) != Gdiplus::Ok ||
        gp::GdipGetImagePixelFormat(image, &format) != Gdiplus::Ok || width == 0 || height == 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    wincore::UniqueHBitmap dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib) return false;

    // GDI+ writes the pixels straight into the section: 32-bit BGRA rows, top-down.
    const Gdiplus::GpRect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(width * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = bits;
    if (gp::GdipBitmapLockBits(image, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                               PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return false;
    gp::GdipBitmapUnlockBits(image, &data);
    out.bitmap = std::move(dib);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.has_alpha = (format & PixelFormatAlpha) != 0;
    return true;
}

HICON IconFromBitmap(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    ICONINFO info{TRUE, 0, 0, bitmap, bitmap};
    return ::CreateIconIndirect(&info);
}

}  // namespace

HICON IconFromPictureFile(const wchar_t* path) {
    HICON icon = nullptr;
    // GDI+ starts on the first image and stays up until the process ends.
    if (path && ::PathFileExistsW(path) && wincore::StartGdiplusForProcess()) {
        wincore::UniqueGpBitmap image;
        if (gp::GdipCreateBitmapFromFile(path, image.put()) == Gdiplus::Ok) {
            Dib dib;
            if (ToDib(image.get(), dib)) {
                // Drawn onto a bitmap compatible with the screen, at 0,0 without scaling.
                wincore::WindowDc screen(nullptr);
                wincore::UniqueMemoryDc target_dc(::CreateCompatibleDC(screen.get()));
                wincore::UniqueMemoryDc source_dc(::CreateCompatibleDC(screen.get()));
                wincore::UniqueHBitmap target(::CreateCompatibleBitmap(screen.get(), dib.width, dib.height));
                screen.reset();
                if (target_dc && source_dc && target) {
                    {
                        wincore::SelectObjectScope put_target(target_dc.get(), target.get());
                        wincore::SelectObjectScope put_source(source_dc.get(), dib.bitmap.get());
                        if (dib.has_alpha) {
                            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                            ::AlphaBlend(target_dc.get(), 0, 0, dib.width, dib.height, source_dc.get(), 0, 0, dib.width,
                                         dib.height, blend);
                        } else {
                            ::StretchBlt(target_dc.get(), 0, 0, dib.width, dib.height, source_dc.get(), 0, 0, dib.width,
                                         dib.height, SRCCOPY);
                        }
                    }
                    icon = IconFromBitmap(target.get());
                }
            }
        }
    }
    return icon;
}

bool IconFromPictureBytes(const std::vector<std::uint8_t>& bytes, HICON& icon) {
    icon = nullptr;
    wincore::UniqueStream stream;
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return false;
    ULONG written = 0;
    if (!bytes.empty() && FAILED(stream.get()->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)))
        return false;
    const LARGE_INTEGER start{};
    stream.get()->Seek(start, STREAM_SEEK_SET, nullptr);
    if (!wincore::StartGdiplusForProcess()) return false;
    wincore::UniqueGpBitmap image;
    if (gp::GdipCreateBitmapFromStream(stream.get(), image.put()) != Gdiplus::Ok) return false;
    Dib dib;
    if (!ToDib(image.get(), dib)) return false;
    // A conversion that succeeds without a bitmap is reported and the icon goes on without one.
    if (!dib.bitmap) {
        std::printf("CImage is not valid.\n");
        std::fflush(stdout);
    }
    // The icon is made from the converted bitmap itself, so its alpha channel stays.
    icon = IconFromBitmap(dib.bitmap.get());
    return true;
}

}  // namespace hostutil::tray
