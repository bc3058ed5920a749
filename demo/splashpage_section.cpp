// splashpage: the start-up splash shown on its own thread while "the client starts",
// captured a few times as it animates, then closed.

#include <cstdint>
#include <string>

#include <windows.h>

#include "demo.h"
#include "testsupport/library.h"
#include "testsupport/window_capture.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace demo {
namespace {

void RunSplash(Context& ctx) {
    testsupport::Library lib(L"splashpage.dll");
    auto ShowDialog = lib.Get<uintptr_t (*)()>("ShowDialog");
    auto CloseDialog = lib.Get<intptr_t (*)()>("CloseDialog");

    const wincore::UniqueHandle owned(reinterpret_cast<HANDLE>(ShowDialog()));
    const HANDLE thread = owned.get();
    std::printf("  ShowDialog() = thread handle %p (thread %lu)\n", static_cast<void*>(thread),
                thread ? ::GetThreadId(thread) : 0ul);
    if (!thread) return ctx.Fail("no splash thread");
    HWND hwnd = testsupport::WaitForVisibleThreadWindow(::GetThreadId(thread));
    if (!hwnd) return ctx.Fail("the splash window did not appear");
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    std::printf("  splash window at (%ld, %ld), %ld x %ld, topmost=%d\n", r.left, r.top, r.right - r.left,
                r.bottom - r.top, (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);

    for (int i = 0; i < 10; ++i) {
        ::Sleep(300);
        const auto shot = testsupport::CaptureWindow(hwnd, true);
        testsupport::SaveScreenshot(shot, L"splash-" + std::to_wstring(i), ctx.out_dir);
    }
    std::printf("  saved splash-0.png .. splash-9.png (300 ms apart)\n");
    std::printf("  CloseDialog() = %ld\n", static_cast<long>(CloseDialog()));
    const bool ended = ::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    std::printf("  splash thread ended: %s\n", ended ? "yes" : "no");
    if (!ended) ctx.Fail("the splash thread did not end");
}

const Registration kRegistration{"splashpage", 40, RunSplash};

}  // namespace
}  // namespace demo
