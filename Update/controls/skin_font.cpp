#include "controls/skin_font.h"

#include <windows.h>

namespace update {

namespace {
std::unique_ptr<Gdiplus::Font> FontOf(const Gdiplus::FontFamily& family, float size, INT style) {
    if (!family.IsAvailable()) return nullptr;
    auto font = std::make_unique<Gdiplus::Font>(&family, size, style, Gdiplus::UnitPixel);
    return font->IsAvailable() ? std::move(font) : nullptr;
}
}  // namespace

std::unique_ptr<Gdiplus::Font> MakeSkinFont(const wchar_t* family, float size, INT style) {
    if (auto font = FontOf(Gdiplus::FontFamily(family), size, style)) return font;
    // The family the system shows its own messages in: present on every system, and on
    // a Chinese one it has the Chinese glyphs.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
        metrics.lfMessageFont.lfFaceName[0])
        if (auto font = FontOf(Gdiplus::FontFamily(metrics.lfMessageFont.lfFaceName), size, style)) return font;
    // GDI+'s generic sans-serif family, by its name (the headers' cached object is not
    // in MinGW's library).
    Gdiplus::GpFontFamily* generic = nullptr;
    WCHAR name[LF_FACESIZE] = {};
    if (Gdiplus::DllExports::GdipGetGenericFontFamilySansSerif(&generic) != Gdiplus::Ok || !generic ||
        Gdiplus::DllExports::GdipGetFamilyName(generic, name, LANG_NEUTRAL) != Gdiplus::Ok)
        return nullptr;
    return FontOf(Gdiplus::FontFamily(name), size, style);
}

}  // namespace update
