#include "pngres/png_resource.h"

#include <cstring>

#include "appframe/module.h"
#include "wincore/com.h"
#include "wincore/unique_resource.h"

bool LoadPngResource(WORD id, Gdiplus::Image** out) {
    const auto res = appframe::FindResourceBytes(id, L"PNG", appframe::ResourceModule());
    if (!res.data || res.size == 0) return false;

    // GDI+ may decode lazily, long after this call: the stream owns the copy of the
    // bytes and frees it with its last reference, which the image holds.
    wincore::UniqueHGlobal block(::GlobalAlloc(GMEM_MOVEABLE, res.size));
    if (!block) return false;
    void* dst = ::GlobalLock(block.get());
    if (!dst) return false;
    std::memcpy(dst, res.data, res.size);
    ::GlobalUnlock(block.get());

    wincore::UniqueStream stream;
    if (FAILED(::CreateStreamOnHGlobal(block.get(), TRUE, stream.put()))) return false;
    (void)block.release();  // the stream frees it now

    // Not Image::FromStream: it would build the image at address 0 when GDI+ has no memory.
    wincore::ImagePtr image = wincore::MakeGdiplus<Gdiplus::Image>(stream.get(), FALSE);
    if (!image) return false;
    *out = image.release();
    return true;  // `stream` drops our reference; the image keeps its own
}

wincore::ImagePtr LoadPngResource(WORD id) {
    Gdiplus::Image* image = nullptr;
    return wincore::ImagePtr(LoadPngResource(id, &image) ? image : nullptr);
}
