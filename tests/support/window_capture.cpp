#include "testsupport/window_capture.h"

#include "testsupport/png_writer.h"
#include "testsupport/paths.h"
#include "testsupport/wait.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace testsupport {

HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

Image CaptureWindow(HWND hwnd, bool client_only) {
    RECT r{};
    if (client_only) {
        ::GetClientRect(hwnd, &r);
    } else {
        ::GetWindowRect(hwnd, &r);
        ::OffsetRect(&r, -r.left, -r.top);
    }
    Image img;
    img.width = r.right - r.left;
    img.height = r.bottom - r.top;
    if (img.width <= 0 || img.height <= 0) return img;

    const wincore::WindowDc dc(hwnd, client_only ? ::GetDC(hwnd) : ::GetWindowDC(hwnd));
    if (!dc) return {};
    const HDC src = dc.get();
    wincore::UniqueMemoryDc mem(::CreateCompatibleDC(src));
    void* bits = nullptr;
    wincore::UniqueHBitmap dib(CreateTopDownDib(src, img.width, img.height, &bits));
    if (mem && dib) {
        wincore::SelectObjectScope select(mem.get(), dib.get());
        ::BitBlt(mem.get(), 0, 0, img.width, img.height, src, 0, 0, SRCCOPY);
        ::GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        img.pixels.assign(p, p + static_cast<size_t>(img.width) * img.height);
        for (auto& px : img.pixels) px &= 0x00FFFFFFu;
    }
    return img;
}

namespace {
BOOL CALLBACK TakeFirstVisible(HWND hwnd, LPARAM out) {
    if (!::IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
}
}  // namespace

HWND FindVisibleThreadWindow(DWORD thread_id) {
    HWND found = nullptr;
    ::EnumThreadWindows(thread_id, TakeFirstVisible, reinterpret_cast<LPARAM>(&found));
    return found;
}

namespace {
struct ProcessWindowSearch {
    DWORD process_id;
    const std::function<bool(HWND)>* accept;
    HWND found = nullptr;
};

BOOL CALLBACK TakeAcceptedProcessWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ProcessWindowSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->process_id || !::IsWindowVisible(hwnd) || !(*search->accept)(hwnd)) return TRUE;
    search->found = hwnd;
    return FALSE;
}
}  // namespace

HWND FindVisibleProcessWindow(DWORD process_id, const std::function<bool(HWND)>& accept) {
    ProcessWindowSearch search{process_id, &accept};
    ::EnumWindows(&TakeAcceptedProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForVisibleProcessWindow(DWORD process_id, const std::function<bool(HWND)>& accept, unsigned timeout_ms) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindVisibleProcessWindow(process_id, accept)) != nullptr; }, timeout_ms, 20);
    return found;
}

HWND WaitForVisibleThreadWindow(DWORD thread_id, unsigned timeout_ms) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindVisibleThreadWindow(thread_id)) != nullptr; }, timeout_ms, 20);
    return found;
}

std::wstring SaveScreenshot(const Image& image, const std::wstring& name, const std::wstring& dir) {
    const std::wstring path = (dir.empty() ? ArtifactDir() : dir) + L"\\" + name + L".png";
    testsupport::WritePngFile(wincore::WideToUtf8(path), static_cast<std::uint32_t>(image.width),
                              static_cast<std::uint32_t>(image.height),
                              reinterpret_cast<const std::uint8_t*>(image.pixels.data()),
                              static_cast<size_t>(image.width) * 4, testsupport::PixelOrder::Bgrx);
    return path;
}

}  // namespace testsupport
