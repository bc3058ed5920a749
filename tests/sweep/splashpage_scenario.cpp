// splashpage as the client drives it: the splash shown, left to animate a few frames,
// closed, its thread awaited and its handle closed (the client owns it). Whatever failed,
// ShowDialog gives a thread or 0, CloseDialog returns, the thread ends and no window,
// GDI object or picture is left.

#include "scenario.h"
#include "testsupport/fault_sweep.h"
#include "testsupport/window_capture.h"

namespace {

// Pictures are loaded from resources: the background, the wordmark and one frame a paint.
constexpr std::uint32_t kPicturesToWaitFor = 5;

void Client(sweep::Run& run) {
    const auto ShowDialog = run.Export<uintptr_t(__cdecl*)()>("ShowDialog");
    const auto CloseDialog = run.Export<intptr_t(__cdecl*)()>("CloseDialog");

    const HANDLE thread = reinterpret_cast<HANDLE>(ShowDialog());
    run.Result("ShowDialog", thread ? std::string("a thread") : std::string("0"), {"0"});
    if (!thread) {
        run.Result("CloseDialog without a splash", CloseDialog(), {0});
        return;
    }
    const DWORD id = ::GetThreadId(thread);
    const auto ended = [&] { return ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; };
    // Shown, or given up (its thread ended).
    const bool shown =
        sweep::WaitFor([&] { return testsupport::FindVisibleThreadWindow(id) != nullptr || ended(); }, 15000);
    if (!shown) run.Problem("the splash neither showed nor ended within 15 s");
    // A few frames of the animation (a failure may have stopped it: then not waited for).
    sweep::WaitFor(
        [&] { return testsupport::sweep::CallsOf("kernel32.dll", "FindResourceW") >= kPicturesToWaitFor || ended(); },
        3000);

    run.Result("CloseDialog", CloseDialog());
    if (::WaitForSingleObject(thread, 15000) != WAIT_OBJECT_0) run.Problem("the splash thread did not end");
    ::CloseHandle(thread);
    run.Result("CloseDialog again", CloseDialog());
}

const sweep::Registered splashpage_scenario{
    {"splashpage", L"splashpage.dll", /*reload=*/true, /*jobs=*/2, nullptr, &Client, nullptr}};

}  // namespace
