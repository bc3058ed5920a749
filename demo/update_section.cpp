// Update: a full automatic update from the local HTTPS update service, as the client
// starts it: JSON job on the command line, download (screenshot of the dialog while
// it downloads), proofs, the signed installer run silently, the client started by the
// desktop shell from the folder the installer recorded.
// The service is the tests' one: start it first with
//   bash Update/tests/e2e/service.sh start build/win64/update_service build/win64/bin

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <thread>
#include <chrono>

#include "demo.h"
#include "resource.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/window_capture.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace demo {
namespace {

std::string ReadText(const std::wstring& path) {
    const wincore::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(file.get(), buf, sizeof(buf), &got, nullptr) && got) out.append(buf, got);
    return out;
}

std::string Escaped(const std::wstring& w) {
    std::string s;
    for (char c : wincore::WideToUtf8(w)) {
        if (c == '\\') s += '\\';
        s += c;
    }
    return s;
}

void RunUpdate(Context& ctx) {
    const std::wstring ready = testsupport::BinDir() + L"\\..\\update_service\\ready";
    if (::GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf(
            "  the local update service is not running; start it with\n"
            "    bash Update/tests/e2e/service.sh start build/win64/update_service build/win64/bin\n"
            "  and run this section again (bash tools/demo.sh update)\n");
        return;
    }
    const std::wstring client = ctx.out_dir + L"\\update-client";
    const std::wstring log = ctx.out_dir + L"\\update-events.log";
    ::DeleteFileW(log.c_str());
    ::SetEnvironmentVariableW(L"TORVIA_TEST_LOG", log.c_str());
    ::SetEnvironmentVariableW(L"TORVIA_TEST_TARGET", client.c_str());
    ::SetEnvironmentVariableW(L"TORVIA_TEST_CLIENT", testsupport::BinPath(L"vela_client.exe").c_str());

    const std::string job =
        "{\"url\":\"/slow/good.exe\",\"host\":\"localhost\",\"version\":\"VELA 2.0.1\","
        "\"pwd\":\"" +
        Escaped(client) + "\",\"isUpdate\":true}";
    std::printf("  Update.exe %s\n", job.c_str());
    testsupport::ChildProcess update(L"Update.exe", wincore::Utf8ToWide(job), false);

    // The update dialog: the one with the progress bar.
    const HWND dialog = testsupport::WaitForVisibleProcessWindow(
        update.pid(), [](HWND hwnd) { return ::GetDlgItem(hwnd, IDC_PROGRESS) != nullptr; }, 30000);
    if (!dialog) return ctx.Fail("the update dialog did not appear");
    HWND bar = ::GetDlgItem(dialog, IDC_PROGRESS);
    LRESULT pos = 0;
    for (int i = 0; i < 200 && (pos = ::SendMessageW(bar, PBM_GETPOS, 0, 0)) < 30; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::SetEnvironmentVariableW(L"TORVIA_ARTIFACTS", ctx.out_dir.c_str());
    // The skinned window as it is now: let it paint the last position first.
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::wstring shot = testsupport::SaveScreenshot(testsupport::CaptureWindow(dialog), L"update-downloading");
    std::printf("  downloading at %d%%: screenshot %s\n", static_cast<int>(pos), wincore::WideToUtf8(shot).c_str());

    const long code = update.Wait(60000);
    std::printf("  Update.exe ended with exit code %ld\n", code);
    if (code != 0) return ctx.Fail("the update did not complete");
    // The desktop shell starts the client once the updater has asked it to.
    for (int i = 0; i < 100 && ReadText(log).find("client parent=") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("  what the signed installer and the client recorded:\n");
    const std::string events = ReadText(log);
    size_t start = 0;
    while (start < events.size()) {
        const size_t end = events.find('\n', start);
        std::printf("    %s\n", events.substr(start, end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (events.find("client cwd=") == std::string::npos) ctx.Fail("the client was not started");
    // The fake installer recorded the demo's client folder as the installed client's:
    // taken away again, so that a later start without a command line does not update it.
    wincore::UniqueHKey uninstall;
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                            KEY_ALL_ACCESS | view, uninstall.put()) == ERROR_SUCCESS)
            ::RegDeleteKeyW(uninstall.get(), L"{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1");
}

const Registration kRegistration{"update", 20, RunUpdate};

}  // namespace
}  // namespace demo
