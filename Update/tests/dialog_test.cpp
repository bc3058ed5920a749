// The update dialog as a person sees it: Update.exe started as its own process under
// Wine and Xvfb, its window read back from its own device context and compared with
// the pictures inside Update.exe and the layout the skin computes. Mouse states are
// driven by real mouse messages with the real pointer over the button; message boxes
// are found, read and pressed.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "install.h"  // WM_UPDATE_INSTALLING
#include "resource.h"
#include "skin/dialog_layout.h"
#include "skin/progress_layout.h"
#include "testsupport/paths.h"
#include "testsupport/process.h"
#include "testsupport/wait.h"
#include "testsupport/window_capture.h"
#include "torvia_native_version.h"
#include "wincore/com.h"
#include "wincore/gdiplus.h"
#include "wincore/text.h"
#include "wincore/unique_resource.h"

namespace {
using testsupport::ChildProcess;
using testsupport::Image;
namespace pic = update_skin::picture;

// Screenshots of every state land in the artifact folder; docs/images holds copies.
void Save(const Image& img, const wchar_t* name) {
    testsupport::SaveScreenshot(img, L"update_dialog_" + std::wstring(name));
}

bool WaitFor(const std::function<bool()>& ok, int ms = 10000) {
    return testsupport::WaitUntil(ok, static_cast<unsigned>(ms), 20);
}

// True while the window or one of its visible children still has something to paint.
bool NeedsPaint(HWND hwnd) {
    if (::GetUpdateRect(hwnd, nullptr, FALSE)) return true;
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c) && NeedsPaint(c)) return true;
    return false;
}

void DeleteUninstallKey(REGSAM view) {
    wincore::UniqueHKey parent;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                        KEY_ALL_ACCESS | view, parent.put()) != ERROR_SUCCESS)
        return;
    ::RegDeleteKeyW(parent.get(), L"{FF64B90F-512B-479C-BFD2-7FBDB56DF4A6}_is1");
}

// The pictures inside Update.exe, decoded once, as 0xAARRGGBB.
class Pictures {
public:
    Pictures()
        : m_module(::LoadLibraryExW(testsupport::BinPath(L"Update.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    // Width, height and pixels of picture `id`; empty when it is missing.
    Image Get(WORD id) const {
        Image out;
        HRSRC res = ::FindResourceW(m_module.get(), MAKEINTRESOURCEW(id), L"PNG");
        if (!res) return out;
        const DWORD size = ::SizeofResource(m_module.get(), res);
        const void* data = ::LockResource(::LoadResource(m_module.get(), res));
        wincore::UniqueHGlobal mem(::GlobalAlloc(GMEM_MOVEABLE, size));
        if (!data || !mem) return out;
        memcpy(::GlobalLock(mem.get()), data, size);
        ::GlobalUnlock(mem.get());
        wincore::UniqueStream stream;
        if (FAILED(::CreateStreamOnHGlobal(mem.get(), TRUE, stream.put()))) return out;
        (void)mem.release();  // the stream frees it now
        {
            Gdiplus::Bitmap bmp(stream.get());
            out.width = static_cast<int>(bmp.GetWidth());
            out.height = static_cast<int>(bmp.GetHeight());
            out.pixels.resize(static_cast<size_t>(out.width) * out.height);
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    Gdiplus::Color c;
                    bmp.GetPixel(x, y, &c);
                    out.pixels[static_cast<size_t>(y) * out.width + x] = c.GetValue();
                }
        }
        return out;
    }

private:
    wincore::GdiplusSession m_gdiplus;
    wincore::UniqueHModule m_module;
};

Image Solid(int w, int h, std::uint32_t argb) {
    return Image{w, h, std::vector<std::uint32_t>(static_cast<size_t>(w) * h, argb)};
}

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Mean per-channel difference between the window's pixels at (x, y) and the picture
// `top` laid over `backdrop` (cut out at the same place), with the picture's alpha.
double Difference(const Image& shot, int x, int y, const Image& top, const Image& backdrop) {
    double sum = 0;
    for (int j = 0; j < top.height; ++j)
        for (int i = 0; i < top.width; ++i) {
            const std::uint32_t t = top.At(i, j), b = backdrop.At(x + i, y + j), s = shot.At(x + i, y + j);
            const double a = Channel(t, 24) / 255.0;
            for (int sh : {16, 8, 0}) sum += std::abs(Channel(t, sh) * a + Channel(b, sh) * (1 - a) - Channel(s, sh));
        }
    return sum / (3.0 * top.width * top.height);
}

// Pixels near white (the version text, the bar's fill, the percentage).
int WhitePixels(const Image& img, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto c = img.At(x, y);
            if (testsupport::Red(c) > 235 && testsupport::Green(c) > 235 && testsupport::Blue(c) > 235) ++n;
        }
    return n;
}

// Update.exe started with a JSON command line, its dialog and its message boxes.
class DialogRun {
public:
    explicit DialogRun(const std::string& json) {
        DeleteUninstallKey(KEY_WOW64_32KEY);
        DeleteUninstallKey(KEY_WOW64_64KEY);
        ::SetCursorPos(1270, 1010);  // the real pointer away from the dialog
        m_proc = std::make_unique<ChildProcess>(L"Update.exe", wincore::Utf8ToWide(json), false);
        // The updater's dialog: the dialog-class window with the install button.
        m_dlg = testsupport::WaitForVisibleProcessWindow(
            m_proc->pid(),
            [](HWND hwnd) {
                wchar_t cls[64] = {};
                ::GetClassNameW(hwnd, cls, 64);
                return std::wstring(cls) == L"#32770" && ::GetDlgItem(hwnd, IDC_BTN_INSTALL) != nullptr;
            },
            45000);
        DWORD_PTR r;
        if (m_dlg) ::SendMessageTimeoutW(m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);  // initialised
    }
    ~DialogRun() {
        if (m_dlg) ::PostMessageW(m_dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (m_proc->Wait(10000) == -1) m_proc->Kill();
    }
    HWND dlg() const { return m_dlg; }
    HWND item(int id) const { return ::GetDlgItem(m_dlg, id); }

    // Lets the dialog handle everything posted so far and paint: its thread has
    // handled a message sent after them, no window of it has anything left to paint,
    // and the program waits for input again (Wine hands what was painted on to the
    // display when the thread goes idle).
    void Settle() const {
        DWORD_PTR r;
        ::SendMessageTimeoutW(m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
        ::RedrawWindow(m_dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(WaitFor(
            [&] {
                ::SendMessageTimeoutW(m_dlg, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
                return !NeedsPaint(m_dlg) && ::WaitForInputIdle(m_proc->handle(), 0) == 0;
            },
            10000))
            << "the dialog did not settle";
    }
    // The window as painted: captured until two captures in a row agree, so a paint
    // still on its way to the display is not taken for the result.
    Image Shot() const {
        Settle();
        Image last = testsupport::CaptureWindow(m_dlg, true);
        Image now;
        WaitFor(
            [&] {
                ::WaitForInputIdle(m_proc->handle(), 1000);
                now = testsupport::CaptureWindow(m_dlg, true);
                const bool same = now.pixels == last.pixels;
                last = now;
                return same;
            },
            5000);
        return now;
    }
    HANDLE process() const { return m_proc->handle(); }
    DWORD pid() const { return m_proc->pid(); }
    // A top-level window of this run with class #32770 other than the dialog, titled
    // `title` (any title when null).
    HWND OtherDialog(const wchar_t* title) const {
        struct Find {
            DWORD pid;
            HWND dlg;
            const wchar_t* title;
            HWND found;
        } f{m_proc->pid(), m_dlg, title, nullptr};
        ::EnumWindows(
            [](HWND w, LPARAM lp) CALLBACK -> BOOL {
                auto* find = reinterpret_cast<Find*>(lp);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                wchar_t cls[64] = {}, text[256] = {};
                ::GetClassNameW(w, cls, 64);
                ::GetWindowTextW(w, text, 256);
                if (pid != find->pid || w == find->dlg || !::IsWindowVisible(w) || std::wstring(cls) != L"#32770")
                    return TRUE;
                if (find->title && std::wstring(text) != find->title) return TRUE;
                find->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&f));
        return f.found;
    }
    RECT ClientRectOf(int id) const {
        RECT rc;
        ::GetWindowRect(item(id), &rc);
        ::MapWindowPoints(nullptr, m_dlg, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    // The window holding the mouse capture on `hwnd`'s thread.
    static HWND CaptureOf(HWND hwnd) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(::GetWindowThreadProcessId(hwnd, nullptr), &info) ? info.hwndCapture : nullptr;
    }
    // A real click: the pointer over the control, button down and up at its middle.
    void Click(int id) const {
        HWND c = item(id);
        RECT rc;
        ::GetClientRect(c, &rc);
        const LPARAM mid = MAKELPARAM(rc.right / 2, rc.bottom / 2);
        POINT screen{rc.right / 2, rc.bottom / 2};
        ::ClientToScreen(c, &screen);
        ::SetCursorPos(screen.x, screen.y);
        // Posted, as input arrives. Settle's sent message would overtake posted ones, so
        // each half of the click is awaited through the button's mouse capture: taken on
        // the press, given back on the release, which is when the click is handled.
        ::PostMessageW(c, WM_MOUSEMOVE, 0, mid);
        ::PostMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        EXPECT_TRUE(WaitFor([&] { return CaptureOf(c) == c; }, 10000)) << "press " << id;
        ::PostMessageW(c, WM_LBUTTONUP, 0, mid);
        EXPECT_TRUE(WaitFor([&] { return CaptureOf(c) != c; }, 10000)) << "release " << id;
        Settle();
        ::SetCursorPos(1270, 1010);
    }
    // The message box's text; presses OK. Empty when none appears.
    std::wstring AnswerBox(int ms = 45000) const {
        HWND box = nullptr;
        std::wstring text;
        // A box is read once it is shown with its text (it is found by its title while
        // it is still being built).
        WaitFor(
            [&] {
                box = ::FindWindowW(L"#32770", L"Update");
                DWORD pid = 0;
                if (box) ::GetWindowThreadProcessId(box, &pid);
                if (!box || pid != m_proc->pid() || box == m_dlg || !::IsWindowVisible(box)) return false;
                text.clear();
                for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                    wchar_t cls[32] = {}, t[1024] = {};
                    ::GetClassNameW(c, cls, 32);
                    ::GetWindowTextW(c, t, 1024);
                    if (_wcsicmp(cls, L"Static") == 0 && wcslen(t) > text.size()) text = t;
                }
                return !text.empty();
            },
            ms);
        if (!box || box == m_dlg || text.empty()) return {};
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        WaitFor([&] { return !::IsWindow(box); }, 5000);
        return text;
    }

private:
    std::unique_ptr<ChildProcess> m_proc;
    HWND m_dlg = nullptr;
};

// A job that waits for the user; the host is in the allowed domain but never resolves,
// so a started download fails at once with a message box and leaves the view as it was.
constexpr char kChoosingJob[] =
    "{\"url\":\"/files/good.exe\",\"host\":\"nowhere.torvia.test\",\"version\":\"V 3.2.1\"}";

void ExpectRect(const RECT& rc, const update_skin::Rect& want, const char* what) {
    EXPECT_EQ(rc.left, want.x) << what;
    EXPECT_EQ(rc.top, want.y) << what;
    EXPECT_EQ(rc.right - rc.left, want.width) << what;
    EXPECT_EQ(rc.bottom - rc.top, want.height) << what;
}

// On a system without the skin's family ("新宋体"; under Wine the prefix's replacement of it
// taken away for the run, which each process reads as it starts) the version text still
// shows, in a family the system has, at its place.
TEST(UpdateDialog, TheVersionShowsWithoutTheSkinsFontFamily) {
    wincore::UniqueHKey replacements;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        replacements.put()) != ERROR_SUCCESS)
        GTEST_SKIP() << "no Wine font replacements to take away";
    wchar_t saved[256] = {};
    DWORD size = sizeof(saved), type = 0;
    if (::RegQueryValueExW(replacements.get(), L"新宋体", nullptr, &type, reinterpret_cast<BYTE*>(saved), &size) !=
        ERROR_SUCCESS)
        GTEST_SKIP() << "the prefix has no replacement of the family";
    ASSERT_EQ(::RegDeleteValueW(replacements.get(), L"新宋体"), ERROR_SUCCESS);
    struct PutBack {
        HKEY key;
        const wchar_t* value;
        DWORD type, size;
        ~PutBack() { ::RegSetValueExW(key, L"新宋体", 0, type, reinterpret_cast<const BYTE*>(value), size); }
    } putBack{replacements.get(), saved, type, size};
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    const Image shot = run.Shot();
    Save(shot, L"choosing_without_the_family");
    EXPECT_GT(WhitePixels(shot, 109, 16, 90, 18), 20) << "no version text";
}

TEST(UpdateDialog, BorderlessRoundedCentredWithBackgroundAndVersion) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    RECT wr;
    ::GetWindowRect(run.dlg(), &wr);
    EXPECT_EQ(wr.right - wr.left, 640);
    EXPECT_EQ(wr.bottom - wr.top, 340);
    EXPECT_EQ(wr.left, (::GetSystemMetrics(SM_CXSCREEN) - 640) / 2);
    EXPECT_EQ(wr.top, (::GetSystemMetrics(SM_CYSCREEN) - 340) / 2);
    const LONG style = ::GetWindowLongW(run.dlg(), GWL_STYLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(::GetWindowLongW(run.dlg(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_TRUE(::GetClassLongW(run.dlg(), GCL_STYLE) & CS_DROPSHADOW);
    EXPECT_EQ(::GetWindow(run.dlg(), GW_OWNER), nullptr);

    // The region: 640 x 340 with 16 x 16 corner ellipses, so each corner pixel is cut.
    const wincore::UniqueHRgn region(::CreateRectRgn(0, 0, 0, 0));
    const HRGN rgn = region.get();
    ASSERT_NE(::GetWindowRgn(run.dlg(), rgn), ERROR);
    RECT box;
    ::GetRgnBox(rgn, &box);
    // A round-rectangle region leaves out its right and bottom edge lines, as on Windows.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 639);
    EXPECT_EQ(box.bottom, 339);
    for (POINT out : {POINT{0, 0}, POINT{638, 0}, POINT{0, 338}, POINT{638, 338}, POINT{1, 1}})
        EXPECT_FALSE(::PtInRegion(rgn, out.x, out.y)) << out.x << "," << out.y;
    for (POINT in : {POINT{8, 0}, POINT{0, 8}, POINT{5, 5}, POINT{320, 170}, POINT{630, 0}, POINT{632, 333}})
        EXPECT_TRUE(::PtInRegion(rgn, in.x, in.y)) << in.x << "," << in.y;

    // What the user sees: background 141 everywhere but the buttons and the version.
    Pictures pictures;
    const Image bg = pictures.Get(pic::kBackgroundChoosing);
    ASSERT_EQ(bg.width, 640);
    const Image shot = run.Shot();
    Save(shot, L"choosing");
    // Rows 60..159 hold nothing but the background (no button, no text).
    const Image seen{640, 100, {shot.pixels.begin() + 640 * 60, shot.pixels.begin() + 640 * 160}};
    const Image want{640, 100, {bg.pixels.begin() + 640 * 60, bg.pixels.begin() + 640 * 160}};
    EXPECT_LT(Difference(seen, 0, 0, want, Solid(640, 100, update_skin::kDialogClear)), 2.0);
    // The version text: white pixels right of (109, 16), none left of it.
    EXPECT_GT(WhitePixels(shot, 109, 16, 90, 18), 20);
    const int leftOfText = WhitePixels(shot, 95, 16, 13, 18);
    const int bgLeft = WhitePixels(Image{640, 360, bg.pixels}, 95, 16, 13, 18);
    EXPECT_EQ(leftOfText, bgLeft);
    // The about item of the system menu opens the about box: the program's name, the
    // version of its version resource, the copyright line; OK closes it.
    ::PostMessageW(run.dlg(), WM_SYSCOMMAND, 16, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = run.OtherDialog(L"关于 Update")) != nullptr; }, 10000));
    std::vector<std::string> texts;
    for (HWND c = ::GetWindow(about, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t t[256] = {};
        ::GetWindowTextW(c, t, 256);
        if (t[0]) texts.push_back(wincore::WideToUtf8(t));
    }
    for (const char* line :
         {"Torvia updater", "版本 " TORVIA_NATIVE_VERSION, "Copyright (C) 2026 Brennock Software Co.,Ltd"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
    EXPECT_EQ(::GetWindow(about, GW_OWNER), run.dlg());
    {
        DWORD_PTR r;
        ::SendMessageTimeoutW(about, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r);
        // Captured until two captures in a row agree (the box's children paint after it).
        Image last, now;
        WaitFor(
            [&] {
                ::RedrawWindow(about, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                ::WaitForInputIdle(run.process(), 1000);
                now = testsupport::CaptureWindow(about, true);
                const bool same = !last.pixels.empty() && now.pixels == last.pixels && !NeedsPaint(about);
                last = now;
                return same;
            },
            5000);
        Save(now, L"about");
    }
    ::PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about); }, 5000));
    EXPECT_TRUE(::IsWindowVisible(run.dlg()));
    // Pressing an empty spot drags: the dialog answers HTCAPTION there, but not on a button.
    DWORD_PTR hit = 0;
    ::SendMessageTimeoutW(run.dlg(), WM_NCHITTEST, 0, MAKELPARAM(wr.left + 120, wr.top + 20), SMTO_NORMAL, 5000, &hit);
    EXPECT_EQ(hit, static_cast<DWORD_PTR>(HTCAPTION));  // on the version text
    ::SendMessageTimeoutW(run.dlg(), WM_NCHITTEST, 0, MAKELPARAM(wr.left + 300, wr.top + 100), SMTO_NORMAL, 5000, &hit);
    EXPECT_EQ(hit, static_cast<DWORD_PTR>(HTCAPTION));
    EXPECT_EQ(::ChildWindowFromPoint(run.dlg(), POINT{300, 240}), run.item(IDC_BTN_INSTALL));
}

// Each button's pictures, normal, hover and pressed, over its cut-out of background 141,
// driven by the real pointer and real mouse messages; released outside, it is normal again.
TEST(UpdateDialog, ButtonsShowTheirPicturesPerMouseState) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    run.Click(IDC_BTN_CUSTOM);  // unfolded, so the browse button shows too
    ASSERT_TRUE(::IsWindowVisible(run.item(IDC_BTN_BROWSE)));
    Pictures pictures;
    const Image bg = pictures.Get(pic::kBackgroundChoosing);
    const auto layout = update_skin::ComputeDialogLayout(640, 360, false, true);
    struct Case {
        int id;
        const char* name;
        update_skin::Placement place;
    };
    const Case cases[] = {
        {IDC_BTN_INSTALL, "install", layout.install},       {IDCANCEL, "close", layout.close},
        {IDC_BTN_MINIMIZE, "minimize", layout.minimize},    {IDC_BTN_BROWSE, "browse", layout.browse},
        {IDC_BTN_AGREEMENT, "agreement", layout.agreement}, {IDC_BTN_CUSTOM, "fold", layout.custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = run.item(c.id);
        ExpectRect(run.ClientRectOf(c.id), c.place.rect, c.name);
        const int x = c.place.rect.x, y = c.place.rect.y;
        const auto& ids = c.place.pictures;
        const Image normal = pictures.Get(static_cast<WORD>(ids.normal));
        const Image pressed = pictures.Get(static_cast<WORD>(ids.pressed));
        const Image hover = ids.hover ? pictures.Get(static_cast<WORD>(ids.hover)) : normal;
        ASSERT_GT(normal.width, 0);
        EXPECT_LT(Difference(run.Shot(), x, y, normal, bg), 3.0) << "normal";

        RECT rc;
        ::GetClientRect(b, &rc);
        const LPARAM mid = MAKELPARAM(rc.right / 2, rc.bottom / 2);
        POINT screen{rc.right / 2, rc.bottom / 2};
        ::ClientToScreen(b, &screen);
        ::SetCursorPos(screen.x, screen.y);
        // The messages are posted, so a settled shot may still show the picture before them.
        const auto awaitPicture = [&](const Image& want, const char* state) {
            Image shot;
            EXPECT_TRUE(WaitFor(
                [&] {
                    shot = run.Shot();
                    return Difference(shot, x, y, want, bg) < 3.0;
                },
                5000))
                << state << " " << Difference(shot, x, y, want, bg);
            Save(shot, (wincore::Utf8ToWide(state) + L"_" + wincore::Utf8ToWide(c.name)).c_str());
        };
        ::PostMessageW(b, WM_MOUSEMOVE, 0, mid);
        awaitPicture(hover, "hover");
        ::PostMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        awaitPicture(pressed, "pressed");

        // Released away from the button: no click, and the normal picture again.
        ::SetCursorPos(1270, 1010);
        ::PostMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(rc.right + 200, rc.bottom + 200));
        ::PostMessageW(b, WM_MOUSELEAVE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return Difference(run.Shot(), x, y, normal, bg) < 3.0; }, 5000)) << "released";
    }
    EXPECT_TRUE(::IsWindowVisible(run.dlg())) << "nothing was clicked";
    EXPECT_TRUE(::IsWindowVisible(run.item(IDC_BTN_INSTALL)));
}

TEST(UpdateDialog, UntickingTheAgreementDisablesAndPalesTheInstallButton) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    Pictures pictures;
    const Image bg = pictures.Get(pic::kBackgroundChoosing);
    const auto ticked = update_skin::ComputeDialogLayout(640, 340, true, true);
    const auto unticked = update_skin::ComputeDialogLayout(640, 340, true, false);

    // The pointer leaves a clicked button after the click; the button drops its hover
    // picture when the leave notice arrives, so each picture is awaited, not sampled once.
    const auto shows = [&](const auto& at, WORD picture) {
        double diff = 1e9;
        WaitFor(
            [&] {
                diff = Difference(run.Shot(), at.x, at.y, pictures.Get(picture), bg);
                return diff < 3.0;
            },
            5000);
        return diff;
    };
    run.Click(IDC_BTN_AGREEMENT);
    EXPECT_FALSE(::IsWindowEnabled(run.item(IDC_BTN_INSTALL)));
    EXPECT_LT(shows(unticked.install.rect, pic::kInstallPale), 3.0);
    EXPECT_LT(shows(unticked.agreement.rect, pic::kEmptyNormal), 3.0);
    Save(run.Shot(), L"agreement_unticked");

    run.Click(IDC_BTN_AGREEMENT);  // twice: ticked as before
    EXPECT_TRUE(::IsWindowEnabled(run.item(IDC_BTN_INSTALL)));
    EXPECT_LT(shows(ticked.install.rect, pic::kInstallNormal), 3.0);
    EXPECT_LT(shows(ticked.agreement.rect, pic::kTickedNormal), 3.0);
}

TEST(UpdateDialog, UnfoldingAndFoldingMoveTheLabelsAndRestoreTheSize) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    RECT before;
    ::GetWindowRect(run.dlg(), &before);
    for (int round = 0; round < 2; ++round) {
        run.Click(IDC_BTN_CUSTOM);
        RECT wr;
        ::GetWindowRect(run.dlg(), &wr);
        EXPECT_EQ(wr.left, before.left);
        EXPECT_EQ(wr.top, before.top);
        EXPECT_EQ(wr.right - wr.left, 640);
        EXPECT_EQ(wr.bottom - wr.top, 360);
        const auto L = update_skin::ComputeDialogLayout(640, 360, false, true);
        ExpectRect(run.ClientRectOf(IDC_BTN_CUSTOM), L.custom.rect, "fold label");
        ExpectRect(run.ClientRectOf(IDC_BTN_AGREEMENT), L.agreement.rect, "agreement");
        ExpectRect(run.ClientRectOf(IDC_EDIT_INSTALL_DIR), L.install_dir.rect, "directory");
        EXPECT_TRUE(::IsWindowVisible(run.item(IDC_BTN_BROWSE)));
        EXPECT_TRUE(::IsWindowVisible(run.item(IDC_EDIT_INSTALL_DIR)));
        const wincore::UniqueHRgn rgn(::CreateRectRgn(0, 0, 0, 0));
        ::GetWindowRgn(run.dlg(), rgn.get());
        RECT box;
        ::GetRgnBox(rgn.get(), &box);
        EXPECT_EQ(box.bottom, 359);
        const Image shot = run.Shot();
        if (round == 0) Save(shot, L"unfolded");
        // Where the agreement line was, under the template's empty owner-drawn statics,
        // the background shows again (no system colour).
        {
            const Image bg = Pictures().Get(pic::kBackgroundChoosing);
            int off = 0;
            for (int y = 310; y < 334; ++y)
                for (int x = 0; x < 200; ++x)
                    for (int sh : {16, 8, 0})
                        if (std::abs(Channel(shot.At(x, y), sh) - Channel(bg.At(x, y), sh)) > 6) {
                            ++off;
                            break;
                        }
            EXPECT_EQ(off, 0);
        }
        // Background 141 covers the 20 extra pixels too (the label's picture lies there).
        EXPECT_EQ(shot.height, 360);
        Pictures pictures;
        EXPECT_LT(Difference(shot, L.custom.rect.x, L.custom.rect.y, pictures.Get(pic::kFoldNormal),
                             pictures.Get(pic::kBackgroundChoosing)),
                  3.0);

        run.Click(IDC_BTN_CUSTOM);
        ::GetWindowRect(run.dlg(), &wr);
        EXPECT_EQ(wr.right - wr.left, 640);
        EXPECT_EQ(wr.bottom - wr.top, 340);
        const auto F = update_skin::ComputeDialogLayout(640, 340, true, true);
        ExpectRect(run.ClientRectOf(IDC_BTN_CUSTOM), F.custom.rect, "custom label");
        ExpectRect(run.ClientRectOf(IDC_BTN_AGREEMENT), F.agreement.rect, "agreement");
        EXPECT_FALSE(::IsWindowVisible(run.item(IDC_BTN_BROWSE)));
        EXPECT_FALSE(::IsWindowVisible(run.item(IDC_EDIT_INSTALL_DIR)));
    }
}

// The install button: an invalid directory is refused with its message and nothing
// changes; a drive root is taken, the unfolded panel folds first, and the progress view
// over background 142 follows. The download then fails (the host never resolves), which
// leaves the view; the bar is driven through the standard messages as the worker does.
TEST(UpdateDialog, InstallRefusesABadDirectoryThenFoldsAndShowsProgress) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    run.Click(IDC_BTN_CUSTOM);
    ::SetDlgItemTextW(run.dlg(), IDC_EDIT_INSTALL_DIR, L"C:\\no\\such\\folder");
    run.Click(IDC_BTN_INSTALL);
    EXPECT_EQ(wincore::WideToUtf8(run.AnswerBox()), "无效的目录，请重新选择");
    RECT wr;
    ::GetWindowRect(run.dlg(), &wr);
    EXPECT_EQ(wr.bottom - wr.top, 360) << "the panel stays unfolded";
    EXPECT_TRUE(::IsWindowVisible(run.item(IDC_BTN_INSTALL)));
    EXPECT_FALSE(::IsWindowVisible(run.item(IDC_PROGRESS)));

    ::SetDlgItemTextW(run.dlg(), IDC_EDIT_INSTALL_DIR, L"C:\\");
    run.Click(IDC_BTN_INSTALL);
    ::GetWindowRect(run.dlg(), &wr);
    EXPECT_EQ(wr.bottom - wr.top, 340) << "folded first";
    EXPECT_TRUE(::IsWindowVisible(run.item(IDC_PROGRESS)));
    for (int id : {IDC_BTN_INSTALL, IDC_BTN_BROWSE, IDC_BTN_AGREEMENT, IDC_BTN_CUSTOM, IDC_EDIT_INSTALL_DIR})
        EXPECT_FALSE(::IsWindowVisible(run.item(id))) << id;
    EXPECT_TRUE(::IsWindowVisible(run.item(IDCANCEL)));
    EXPECT_TRUE(::IsWindowVisible(run.item(IDC_BTN_MINIMIZE)));
    EXPECT_EQ(wincore::WideToUtf8(run.AnswerBox()), "WinHttpSendRequest failed (0x00002EE7)\n");

    Pictures pictures;
    const Image bg = pictures.Get(pic::kBackgroundInstalling);
    const Image boat = pictures.Get(pic::kIndicator);
    ASSERT_EQ(bg.height, 340);
    HWND bar = run.item(IDC_PROGRESS);
    RECT pr = run.ClientRectOf(IDC_PROGRESS);
    RECT pc;
    ::GetClientRect(bar, &pc);
    POINT origin{0, 0};
    ::MapWindowPoints(bar, run.dlg(), &origin, 1);  // the client area's place in the dialog
    EXPECT_EQ(pr.left, 145);
    EXPECT_EQ(pr.top, 120);
    DWORD_PTR r;
    ::SendMessageTimeoutW(bar, PBM_SETRANGE32, 0, 100, SMTO_NORMAL, 5000, &r);
    struct Case {
        int pos;
        const wchar_t* shot;
        bool fill;  // wider than two radii: drawn
    };
    for (const Case& c : {Case{0, L"progress_0", false}, Case{4, L"progress_4", false}, Case{42, L"progress_42", true},
                          Case{100, L"progress_100", true}}) {
        SCOPED_TRACE(c.pos);
        ::SendMessageTimeoutW(bar, PBM_SETPOS, static_cast<WPARAM>(c.pos), 0, SMTO_NORMAL, 5000, &r);
        const Image shot = run.Shot();
        Save(shot, c.shot);
        const auto p = update_skin::ComputeProgressPaint(c.pos, 0, 100, pc.right, boat.width, boat.height, L"");
        const int barY = origin.y + p.bar.y + p.bar.height / 2;
        const int fillEnd = origin.x + p.bar.x + static_cast<int>(p.bar.width * p.fraction);
        // The fill: white up to the progress point, the blue track after it.
        if (c.pos < 100) {
            const auto track = shot.At(origin.x + p.bar.x + p.bar.width - 12, barY);
            EXPECT_LT(testsupport::Red(track), 60) << "track";
            EXPECT_GT(testsupport::Blue(track), 200) << "track";
        }
        if (c.fill) {
            EXPECT_EQ(WhitePixels(shot, origin.x + p.bar.x + 10, barY, fillEnd - origin.x - p.bar.x - 20, 1),
                      fillEnd - origin.x - p.bar.x - 20);
        } else {
            EXPECT_EQ(WhitePixels(shot, origin.x + p.bar.x, barY, p.bar.width, 1), 0) << "no fill";
        }
        if (c.pos < 100) {
            const auto after = shot.At(std::min<int>(fillEnd + 12, origin.x + p.bar.x + p.bar.width - 12), barY);
            EXPECT_GT(testsupport::Blue(after), 200);
        }
        // The sailing boat, its right edge at the progress point, over the backdrop (at
        // the start it lies left of the control, cut off).
        if (p.indicator.x >= 0) {
            EXPECT_LT(Difference(shot, origin.x + p.indicator.x, origin.y + p.indicator.y, boat, bg), 4.0);
        }
        // The percentage below the bar; at 100 the caption, empty until the flow installs.
        const int text = WhitePixels(shot, origin.x + p.text_origin.x, origin.y + p.text_origin.y, 80, 26);
        if (c.pos < 100)
            EXPECT_GT(text, 20) << "percentage";
        else
            EXPECT_EQ(text, 0) << "no caption yet";
    }

    // The flow's "installing" message: close and minimize go, the timer animates the caption.
    ::PostMessageW(run.dlg(), update::WM_UPDATE_INSTALLING, 0, 0);
    // Settle's sent message can be handled before this posted one (a thread takes sent
    // messages first), so the hiding is awaited; on a slow machine the check otherwise
    // lands between the two buttons going.
    EXPECT_TRUE(WaitFor(
        [&] { return !::IsWindowVisible(run.item(IDCANCEL)) && !::IsWindowVisible(run.item(IDC_BTN_MINIMIZE)); }));
    run.Settle();
    EXPECT_FALSE(::IsWindowVisible(run.item(IDCANCEL)));
    EXPECT_FALSE(::IsWindowVisible(run.item(IDC_BTN_MINIMIZE)));
    const auto withCaption =
        update_skin::ComputeProgressPaint(100, 0, 100, pc.right, boat.width, boat.height, L"正在安装程序...");
    const int tx = origin.x + withCaption.text_origin.x, ty = origin.y + withCaption.text_origin.y;
    Image shot;
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = run.Shot();
            return WhitePixels(shot, tx, ty, 60, 26) > 30;  // the caption starts left of the percentage
        },
        5000));
    Save(shot, L"installing");

    // A tick a second: three dots first, then one, then two, then three again. The
    // caption's right end tells them apart.
    auto rightEnd = [&](const Image& img) {
        int right = -1;
        for (int y = ty; y < ty + 28; ++y)
            for (int x = tx; x < std::min(tx + 260, img.width); ++x)
                if (WhitePixels(img, x, y, 1, 1)) right = std::max(right, x);
        return right;
    };
    int ends[4] = {rightEnd(shot), -1, -1, -1};
    for (int i = 1; i < 4; ++i) {
        const auto sampled = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitFor(
            [&] {
                ends[i] = rightEnd(run.Shot());
                return ends[i] != ends[i - 1];
            },
            3000))
            << "tick " << i;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sampled);
        EXPECT_LT(waited.count(), 2500) << "tick " << i;
    }
    EXPECT_GT(ends[0], ends[2]) << "three dots, then two";
    EXPECT_GT(ends[2], ends[1]) << "two dots, more than one";
    EXPECT_EQ(ends[3], ends[0]) << "three dots again";
}

// The template's empty owner-drawn statics cover nothing (they lie outside the window,
// so nothing is drawn for them), and the dialog leaves its visible children out of its
// own paint: each of them paints all of its rectangle.
TEST(UpdateDialog, EmptyStaticsLieOutsideAndChildrenAreClipped) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    EXPECT_TRUE(::GetWindowLongW(run.dlg(), GWL_STYLE) & WS_CLIPCHILDREN);
    for (bool unfold : {false, true}) {
        if (unfold) run.Click(IDC_BTN_CUSTOM);
        RECT client;
        ::GetClientRect(run.dlg(), &client);
        for (int id = IDC_STATIC_1004; id <= IDC_STATIC_1010; ++id) {
            const RECT rc = run.ClientRectOf(id);
            RECT both;
            EXPECT_FALSE(::IntersectRect(&both, &rc, &client)) << id;
            EXPECT_EQ(rc.right - rc.left, 45) << id;
            EXPECT_EQ(rc.bottom - rc.top, 37) << id;
        }
    }
}

// Keyboard and system commands: Enter is the hidden default button (a folder picker;
// cancelled, it says the directory is invalid), the browse button's picker cancelled
// changes nothing, the minimize button makes the window iconic, Esc closes it (exit code 1:
// closed by the user).
TEST(UpdateDialog, EnterBrowseMinimizeAndEscape) {
    DialogRun run(kChoosingJob);
    ASSERT_TRUE(run.dlg());
    wchar_t before[MAX_PATH] = {};
    ::GetDlgItemTextW(run.dlg(), IDC_EDIT_INSTALL_DIR, before, MAX_PATH);

    ::PostMessageW(run.dlg(), WM_KEYDOWN, VK_RETURN, 0);
    HWND picker = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            picker = run.OtherDialog(nullptr);
            return picker && !::FindWindowExW(picker, nullptr, L"Static", L"无效的目录，请重新选择");
        },
        15000))
        << "Enter opens the folder picker";
    ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(wincore::WideToUtf8(run.AnswerBox(15000)), "无效的目录，请重新选择");
    EXPECT_TRUE(::IsWindowVisible(run.dlg())) << "the dialog does not close";

    run.Click(IDC_BTN_CUSTOM);
    run.Click(IDC_BTN_BROWSE);
    ASSERT_TRUE(WaitFor([&] { return (picker = run.OtherDialog(nullptr)) != nullptr; }, 15000)) << "browse picker";
    ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(picker); }, 5000));
    run.Settle();
    wchar_t after[MAX_PATH] = {};
    ::GetDlgItemTextW(run.dlg(), IDC_EDIT_INSTALL_DIR, after, MAX_PATH);
    EXPECT_EQ(std::wstring(after), std::wstring(before)) << "cancelled: nothing changes";
    EXPECT_EQ(run.OtherDialog(nullptr), nullptr) << "and no message";

    run.Click(IDC_BTN_MINIMIZE);
    EXPECT_TRUE(WaitFor([&] { return ::IsIconic(run.dlg()) != FALSE; }, 5000)) << "minimized";
    ::ShowWindow(run.dlg(), SW_RESTORE);
    EXPECT_TRUE(WaitFor([&] { return !::IsIconic(run.dlg()); }, 5000));

    ::PostMessageW(run.dlg(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(::WaitForSingleObject(run.process(), 15000), WAIT_OBJECT_0) << "Esc closes the dialog";
    DWORD code = 0;
    ::GetExitCodeProcess(run.process(), &code);
    EXPECT_EQ(code, 1u) << "closed by the user";
}

}  // namespace
