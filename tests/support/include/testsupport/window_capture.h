#pragma once
// Pixels of a window as a person would see them, read from the window's own device
// context (exact under Wine even when covered), and saved as PNG screenshots.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace testsupport {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down

    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A 32-bit top-down DIB section of `width` x `height` for `dc`; its pixels at `*bits`.
HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits);

// The whole window (client area included, from GetWindowDC) or only its client area.
Image CaptureWindow(HWND hwnd, bool client_only = false);
// The first visible top-level window of a thread, or null.
HWND FindVisibleThreadWindow(DWORD thread_id);
// Waits for that window to appear; null when the deadline passes first.
HWND WaitForVisibleThreadWindow(DWORD thread_id, unsigned timeout_ms = 10000);
// The first visible top-level window of process `process_id` that `accept` takes, or
// null; and the same, waited for until the deadline.
HWND FindVisibleProcessWindow(DWORD process_id, const std::function<bool(HWND)>& accept);
HWND WaitForVisibleProcessWindow(DWORD process_id, const std::function<bool(HWND)>& accept,
                                 unsigned timeout_ms = 10000);

// Saves the image as <dir>\<name>.png (dir: ArtifactDir() when empty); returns the path.
std::wstring SaveScreenshot(const Image& image, const std::wstring& name, const std::wstring& dir = {});

inline std::uint8_t Red(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }
inline std::uint8_t Green(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
inline std::uint8_t Blue(std::uint32_t c) { return static_cast<std::uint8_t>(c); }

}  // namespace testsupport
