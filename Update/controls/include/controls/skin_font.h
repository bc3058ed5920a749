#pragma once
// The fonts the skin draws its texts with ("新宋体" in the design). A system without
// that family must still show the texts: a font of another family the system has is
// used instead, never none.

#include <memory>

#include "wincore/gdiplus.h"

namespace update {

// The skin's text family.
inline constexpr wchar_t kSkinFontFamily[] = L"新宋体";

// A font of `family` in `size` pixels and `style`; where the system has no such family
// (or not in that style), the same size and style of the system's message font family,
// else of GDI+'s generic sans-serif family. Null only when none of them can be made.
std::unique_ptr<Gdiplus::Font> MakeSkinFont(const wchar_t* family, float size, INT style);

}  // namespace update
