#pragma once
// What the updater's end-to-end tests share: the local update service's files, one run of
// Update.exe (a scratch folder, the log the fake installer and client write, the
// program's windows and message boxes, and what it left on the machine: the client's
// uninstall entry, the download folders under the program-data folder), and small file
// and text helpers.
#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "resource.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace update_e2e {
using testsupport::ChildProcess;
using wincore::WideToUtf8;

// The updater's exit codes, as docs/Update.md tables them for the programs that wait
// for it.
namespace exit_code {
constexpr long kInstalled = 0, kClosed = 1, kRefused = 2, kDownloadFailed = 3, kProofFailed = 4, kInstallerFailed = 5,
               kClientNotStarted = 6, kNoProtectedCopy = 7;
}

// The client's uninstall entry, where its installer records the folder it installed to.
inline constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1";

// Removes the client's uninstall key from one registry view; true when it is gone.
inline bool DeleteUninstallKey(REGSAM view) {
    {
        wincore::UniqueHKey parent;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                            KEY_ALL_ACCESS | view, parent.put()) != ERROR_SUCCESS)
            return true;
        ::RegDeleteKeyW(parent.get(), L"{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1");
    }
    wincore::UniqueHKey probe;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, probe.put()) != ERROR_SUCCESS;
}

inline std::wstring FullPath(const std::wstring& p) {
    wchar_t out[MAX_PATH];
    ::GetFullPathNameW(p.c_str(), MAX_PATH, out, nullptr);
    return out;
}
inline std::wstring ServiceDir() { return FullPath(testsupport::BinDir() + L"\\..\\update_service"); }
inline std::wstring Served(const std::wstring& name) { return ServiceDir() + L"\\served\\" + name; }

inline std::string ReadFileText(const std::wstring& path) {
    const wincore::UniqueHandle f(::CreateFileW(path.c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    if (!f) return {};
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(f.get(), buf, sizeof(buf), &got, nullptr) && got) out.append(buf, got);
    return out;
}

// The service's last lines (connections, handshakes, answers), for a failure message.
inline std::string ServiceLogTail(size_t lines = 15) {
    const std::string log = ReadFileText(ServiceDir() + L"\\server.log");
    size_t from = log.size();  // start of the last `lines` lines
    for (size_t n = 0; n <= lines && from != 0; ++n) {
        const size_t nl = from > 0 ? log.rfind('\n', from - 1) : std::string::npos;
        from = nl == std::string::npos ? 0 : nl;
    }
    return "\nupdate service log:\n" + log.substr(from == 0 ? 0 : from + 1);
}

inline void WriteFileText(const std::wstring& path, const std::string& text) {
    const wincore::UniqueHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (f) ::WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

inline std::wstring EnvVar(const wchar_t* name) {
    wchar_t v[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, v, MAX_PATH);
    return n && n < MAX_PATH ? v : L"";
}

// The machine's program-data folder, where the updater makes its download folders.
inline std::wstring ProgramData() {
    PWSTR p = nullptr;
    const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &p);
    const std::wstring out = SUCCEEDED(hr) && p ? p : L"";
    ::CoTaskMemFree(p);
    return out;
}

// The updater's download folders there ("VELA_Update_" and 32 hexadecimal digits), as
// full paths.
inline std::set<std::wstring> DownloadFolders() {
    std::set<std::wstring> out;
    WIN32_FIND_DATAW fd;
    const wincore::UniqueFindHandle h(::FindFirstFileW((ProgramData() + L"\\VELA_Update_*").c_str(), &fd));
    if (!h) return out;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out.insert(ProgramData() + L"\\" + fd.cFileName);
    } while (::FindNextFileW(h.get(), &fd));
    return out;
}

// The files of `folder` whose names match `pattern`, as full paths.
inline std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    const wincore::UniqueFindHandle h(::FindFirstFileW((folder + L"\\" + pattern).c_str(), &fd));
    if (!h) return out;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(folder + L"\\" + fd.cFileName);
    } while (::FindNextFileW(h.get(), &fd));
    return out;
}

// Under Wine (its ntdll names its version), where some of what the tests show differs.
inline bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// A JSON string of `w`.
inline std::string JsonString(const std::wstring& w) {
    std::string s;
    for (char c : WideToUtf8(w)) {
        if (c == '\\' || c == '"') s += '\\';
        s += c;
    }
    return "\"" + s + "\"";
}

// One run of Update.exe with a scratch folder, a log for the fake installer and
// client, and helpers for its windows.
class UpdateRun {
public:
    explicit UpdateRun(const std::wstring& name) {
        m_dir = FullPath(EnvVar(L"TEMP") + L"\\" + testsupport::UniqueName(name));
        ::CreateDirectoryW(m_dir.c_str(), nullptr);
        m_log = m_dir + L"\\events.log";
        ::SetEnvironmentVariableW(L"TORVIA_TEST_LOG", m_log.c_str());
        ::SetEnvironmentVariableW(L"TORVIA_TEST_CLIENT", testsupport::BinPath(L"vela_client.exe").c_str());
        ::SetEnvironmentVariableW(L"TORVIA_TEST_TARGET", (m_dir + L"\\client").c_str());
    }
    // Ends the program if it still runs, and takes away what the run left on the machine:
    // the uninstall entry the fake installer recorded, the run's download folders.
    ~UpdateRun() {
        if (m_proc && m_proc->Wait(0) == -1) m_proc->Kill();
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) DeleteUninstallKey(view);
        for (const auto& folder : NewFolders()) {
            for (const auto& file : FilesIn(folder, L"*")) ::DeleteFileW(file.c_str());
            ::RemoveDirectoryW(folder.c_str());
        }
    }

    // program: the test build's Update.exe, or a copy of it elsewhere (a full path).
    void Start(const std::wstring& args, const std::wstring& program = L"Update.exe") {
        m_foldersBefore = DownloadFolders();
        m_proc = std::make_unique<ChildProcess>(program, args, false);
    }
    void StartJson(const std::string& json, const std::wstring& program = L"Update.exe") {
        Start(wincore::Utf8ToWide(json), program);
    }
    // An automatic update from `url` as the client starts it, with the run's client
    // folder (where the fake installer puts the client) as its "pwd".
    void StartUpdate(const std::string& url) {
        StartJson("{\"url\":\"" + url + "\",\"host\":\"localhost\",\"pwd\":" + JsonString(m_dir + L"\\client") +
                  ",\"isUpdate\":true}");
    }
    // The same, with an installer that, once it has installed, waits until
    // ReleaseInstaller() (at most two minutes).
    void StartUpdateWithWaitingInstaller(const std::string& url) {
        const std::wstring name = testsupport::UniqueName(L"installer-go");
        m_release.reset(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
        ASSERT_TRUE(m_release);
        ::SetEnvironmentVariableW(L"TORVIA_TEST_INSTALLER_WAIT", name.c_str());
        StartUpdate(url);
        ::SetEnvironmentVariableW(L"TORVIA_TEST_INSTALLER_WAIT", nullptr);
    }
    void ReleaseInstaller() { ::SetEvent(m_release.get()); }
    // A whole run (download, proofs, installer, the client's start) takes seconds on the
    // host and 40-90 s in the emulated 32-bit machine on a loaded host, where a dialog or
    // message box can take a minute to show: the deadlines allow for that.
    static constexpr DWORD kRunDeadline = 180000, kWindowDeadline = 120000;
    long Wait(DWORD ms = kRunDeadline) { return m_proc->Wait(ms); }
    DWORD Pid() const { return m_proc->pid(); }

    // The copy of Update.exe this run's program started from protected storage (a
    // program in a folder the user can write runs such a copy, whose windows are the
    // run's): its process id and program file, or 0 and empty while there is none.
    struct Copy {
        DWORD pid = 0;
        std::wstring image;
    };
    Copy ProtectedCopy() const {
        Copy copy;
        const wincore::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return copy;
        do {
            if (entry.th32ParentProcessID != Pid() || _wcsicmp(entry.szExeFile, L"Update.exe") != 0) continue;
            const wincore::UniqueHandle process(
                ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            wchar_t image[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            if (process && ::QueryFullProcessImageNameW(process.get(), 0, image, &size)) {
                copy.pid = entry.th32ProcessID;
                copy.image = image;
            }
        } while (!copy.pid && ::Process32NextW(snapshot.get(), &entry));
        return copy;
    }

    // A visible window of this run (its program's, or its protected copy's) with `title`
    // and the dialog class: with `dialog`, the updater's dialog (it has the install
    // button), else a message box.
    HWND FindWindowOf(const wchar_t* title, bool dialog) const {
        const auto accept = [&](HWND hwnd) {
            wchar_t cls[64] = {}, text[256] = {};
            ::GetClassNameW(hwnd, cls, 64);
            ::GetWindowTextW(hwnd, text, 256);
            return std::wstring(cls) == L"#32770" && std::wstring(text) == title &&
                   (!dialog || ::GetDlgItem(hwnd, IDC_BTN_INSTALL));
        };
        if (HWND own = testsupport::FindVisibleProcessWindow(Pid(), accept)) return own;
        const DWORD copy = ProtectedCopy().pid;
        return copy ? testsupport::FindVisibleProcessWindow(copy, accept) : nullptr;
    }
    // Waits for that window; null when the deadline passes or the program ends first.
    HWND WaitWindow(const wchar_t* title, bool dialog, DWORD ms = kWindowDeadline) {
        HWND found = nullptr;
        testsupport::WaitUntil([&] { return (found = FindWindowOf(title, dialog)) || m_proc->Wait(0) != -1; }, ms, 100);
        return found;
    }
    // The dialog, once it has finished initialising (a sent message is handled only
    // after WM_INITDIALOG has returned).
    HWND Dialog() {
        HWND dlg = WaitWindow(L"", true);
        DWORD_PTR r;
        if (dlg) ::SendMessageTimeoutW(dlg, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
        return dlg;
    }

    // Waits for a message box, returns its text and presses OK.
    std::wstring AnswerBox(DWORD ms = kWindowDeadline) {
        HWND box = WaitWindow(L"Update", false, ms);
        if (!box) return L"<no message box>";
        std::wstring text;
        for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            wchar_t cls[32] = {};
            ::GetClassNameW(c, cls, 32);
            if (_wcsicmp(cls, L"Static") != 0) continue;
            // The whole text, however long.
            std::wstring t(static_cast<size_t>(::GetWindowTextLengthW(c)) + 1, L'\0');
            t.resize(static_cast<size_t>(::GetWindowTextW(c, t.data(), static_cast<int>(t.size()))));
            if (t.size() > text.size()) text = t;
        }
        m_lastBox = box;
        return text;
    }
    // A message box of this run is on screen.
    bool BoxShown() const { return FindWindowOf(L"Update", false) != nullptr; }
    // The owner window of the box AnswerBox found last.
    HWND LastBoxOwner() const { return m_lastBox ? ::GetWindow(m_lastBox, GW_OWNER) : nullptr; }
    // The thread that shows the box AnswerBox found last (the install flow's own), opened
    // for waiting; null when there is none.
    wincore::UniqueHandle OpenLastBoxThread() const {
        const DWORD thread = m_lastBox ? ::GetWindowThreadProcessId(m_lastBox, nullptr) : 0;
        return wincore::UniqueHandle(thread ? ::OpenThread(SYNCHRONIZE, FALSE, thread) : nullptr);
    }
    void PressOk() {
        if (m_lastBox) ::PostMessageW(m_lastBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        m_lastBox = nullptr;
    }
    // AnswerBox, then OK, then the box gone: what the test does next (another click,
    // another box, a close) cannot reach the program while this box still runs.
    std::wstring Box() {
        std::wstring t = AnswerBox();
        const HWND box = m_lastBox;
        PressOk();
        if (box && !testsupport::WaitUntil([&] { return !::IsWindow(box); }, 10000))
            ADD_FAILURE() << "the message box stayed after OK: " << WideToUtf8(t);
        return t;
    }

    std::string Log() const { return ReadFileText(m_log); }
    bool WaitLog(const std::string& text, DWORD ms = 30000) const {
        return testsupport::WaitUntil([&] { return Log().find(text) != std::string::npos; }, ms, 50);
    }
    // The download folders this run made (tests that run the updater take turns, so a
    // folder that appeared since the start is this run's).
    std::vector<std::wstring> NewFolders() const {
        std::vector<std::wstring> out;
        for (const auto& folder : DownloadFolders())
            if (!m_foldersBefore.count(folder)) out.push_back(folder);
        return out;
    }
    // The installers this run left in its download folders ("VELA_<pid>_<tick>.exe", the
    // pid its program's or its protected copy's), as full paths.
    std::vector<std::wstring> LeftInstallers() const {
        std::vector<std::wstring> out;
        for (const auto& folder : NewFolders())
            for (const auto& file : FilesIn(folder, L"VELA_*_*.exe")) out.push_back(file);
        return out;
    }

    // Waits for the end of a run that must show no message box; a box that appears is
    // reported with its text and pressed.
    long WaitNoBox(DWORD ms = kRunDeadline) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const long code = m_proc->Wait(100);
            if (code != -1) return code;
            if (BoxShown()) {
                ADD_FAILURE() << "unexpected message box: " << WideToUtf8(AnswerBox(2000)) << ServiceLogTail();
                PressOk();
            }
        }
        return -1;
    }

    const std::wstring& Dir() const { return m_dir; }

private:
    std::wstring m_dir, m_log;
    std::unique_ptr<ChildProcess> m_proc;
    std::set<std::wstring> m_foldersBefore;
    wincore::UniqueHandle m_release;
    HWND m_lastBox = nullptr;
};

inline std::string GoodMd5() {
    std::string md5 = ReadFileText(Served(L"good.md5"));
    while (!md5.empty() && (md5.back() == '\n' || md5.back() == '\r')) md5.pop_back();
    return md5;  // md5sum writes lower case
}

}  // namespace update_e2e
