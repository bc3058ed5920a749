// The dialog's own paint protocol, in this process: CUpdateDlg runs its modal loop on a
// thread of the test, so the test can hand it a device context of its own (a device
// context cannot cross to another process).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "resource.h"
#include "testsupport/wait.h"
#include "update_dlg.h"
#include "wincore/unique_resource.h"

using update::CUpdateDlg;

namespace {

// The dialog answers WM_ERASEBKGND without erasing: its paint covers the whole client
// area, so an erase would only flash the dialog colour (a grey frame) first.
TEST(UpdateDialogPaint, EraseBackgroundLeavesThePixelsToThePaint) {
    // No installed client, so the dialog waits for the user instead of installing.
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        wincore::UniqueHKey parent;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                            KEY_ALL_ACCESS | view, parent.put()) == ERROR_SUCCESS)
            ::RegDeleteKeyW(parent.get(), L"{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1");
    }
    std::atomic<HWND> dialog{nullptr};
    std::thread ui([&] {
        CUpdateDlg dlg;
        // The dialog's window is the thread's only top-level window once DoModal runs.
        std::thread finder([&, tid = ::GetCurrentThreadId()] {
            testsupport::WaitUntil(
                [&] {
                    ::EnumThreadWindows(
                        tid,
                        [](HWND w, LPARAM lp) CALLBACK -> BOOL {
                            if (::GetDlgItem(w, IDC_BTN_INSTALL)) {
                                reinterpret_cast<std::atomic<HWND>*>(lp)->store(w);
                                return FALSE;
                            }
                            return TRUE;
                        },
                        reinterpret_cast<LPARAM>(&dialog));
                    return dialog.load() != nullptr;
                },
                30000);
        });
        dlg.DoModal();
        finder.join();
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.load() != nullptr; }, 30000));
    HWND dlg = dialog.load();

    wincore::UniqueMemoryDc mem;
    wincore::UniqueHBitmap bmp;
    {
        const wincore::WindowDc screen(nullptr);
        mem.reset(::CreateCompatibleDC(screen.get()));
        bmp.reset(::CreateCompatibleBitmap(screen.get(), 640, 340));
    }
    {
        wincore::SelectObjectScope select(mem.get(), bmp.get());
        RECT all{0, 0, 640, 340};
        wincore::UniqueHBrush magenta(::CreateSolidBrush(RGB(255, 0, 255)));
        ::FillRect(mem.get(), &all, magenta.get());
        const LRESULT handled = ::SendMessageW(dlg, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.get()), 0);
        EXPECT_NE(handled, 0) << "the dialog says the background is taken care of";
        int changed = 0;
        for (int y = 0; y < 340; y += 7)
            for (int x = 0; x < 640; x += 7)
                if (::GetPixel(mem.get(), x, y) != RGB(255, 0, 255)) ++changed;
        EXPECT_EQ(changed, 0) << "nothing was erased";
    }
    ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ui.join();
}

}  // namespace
