// The framework's dispatch, control binding, modal loop, threads and resources, with a
// real dialog from this test program's own template.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "appframe/appframe.h"
#include "wincore/unique_resource.h"

namespace {

constexpr UINT kIddTest = 100;
constexpr int kIdcChild = 1000;
constexpr UINT kMsgProbe = WM_APP + 7;

class ChildButton : public appframe::Wnd {
public:
    int m_nClicks = 0;
    APPFRAME_DECLARE_MESSAGE_MAP()
private:
    LRESULT OnLButtonUp(WPARAM, LPARAM) {
        ++m_nClicks;
        return Default();  // the button's own behaviour still runs: it sends BN_CLICKED
    }
};
APPFRAME_BEGIN_MESSAGE_MAP(ChildButton)
APPFRAME_ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
APPFRAME_END_MESSAGE_MAP(appframe::Wnd)

class TestDlg : public appframe::Dialog {
public:
    TestDlg() : Dialog(kIddTest) {}
    ChildButton m_child;
    int m_nChildClicked = 0;
    LPARAM m_probe = 0;
    bool m_bBoundAtInit = false;
    std::wstring m_childText;
    APPFRAME_DECLARE_MESSAGE_MAP()
protected:
    void DoDataExchange(appframe::DataExchange& dx) override { dx.Control(kIdcChild, m_child); }
    BOOL OnInitDialog() override {
        Dialog::OnInitDialog();
        m_bBoundAtInit = m_child.GetSafeHwnd() != nullptr;
        m_childText = m_child.GetWindowText();
        PostMessage(kMsgProbe, 0, 42);
        return TRUE;
    }

private:
    LRESULT OnProbe(WPARAM, LPARAM l) {
        m_probe = l;
        // A real click on the bound child: down and up at its centre.
        m_child.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        m_child.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return 0;
    }
    void OnChild() {
        ++m_nChildClicked;
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // unmapped IDOK → OnOK
    }
};
APPFRAME_BEGIN_MESSAGE_MAP(TestDlg)
APPFRAME_ON_MESSAGE(kMsgProbe, OnProbe)
APPFRAME_ON_BN_CLICKED(kIdcChild, OnChild)
APPFRAME_END_MESSAGE_MAP(appframe::Dialog)

TEST(AppFrame, ModalDialogDispatchesMapsAndBindsControls) {
    TestDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_bBoundAtInit);
    EXPECT_EQ(dlg.m_childText, L"子控件");
    EXPECT_EQ(dlg.m_probe, 42);
    EXPECT_EQ(dlg.m_child.m_nClicks, 1);
    EXPECT_EQ(dlg.m_nChildClicked, 1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);  // the window is gone after the loop
    EXPECT_EQ(dlg.m_child.GetSafeHwnd(), nullptr);
}

TEST(AppFrame, MissingTemplateFailsWithMinusOne) {
    appframe::Dialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(AppFrame, WorkerThreadRunsWithPriority) {
    static UINT kSeven = 7;
    static std::atomic<int> seen{-100};
    auto t = appframe::BeginThread(
        [](LPVOID p) -> UINT {
            seen = ::GetThreadPriority(::GetCurrentThread());
            return *static_cast<UINT*>(p);
        },
        &kSeven, THREAD_PRIORITY_BELOW_NORMAL);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->Join(10000));
    DWORD code = 0;
    ::GetExitCodeThread(t->Handle(), &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(seen.load(), THREAD_PRIORITY_BELOW_NORMAL);
}

TEST(AppFrame, ModuleResourcesComeFromThisModule) {
    EXPECT_EQ(appframe::ThisModule(), ::GetModuleHandleW(nullptr));
    EXPECT_EQ(appframe::LoadResString(101), L"关于 测试(&A)...");
    EXPECT_EQ(appframe::LoadResString(999), L"");
    EXPECT_EQ(appframe::FindResourceBytes(77, L"PNG").data, nullptr);
}

TEST(AppFrame, CommandLineTail) {
    struct Case {
        const wchar_t* full;
        const wchar_t* tail;
    } cases[] = {
        {L"\"C:\\Program Files\\Update.exe\"  {\"a\":1}", L"{\"a\":1}"},
        {L"Update.exe", L""},
        {L"Update.exe \t x y", L"x y"},
        {L"\"C:\\a b\\Update.exe\"", L""},
        {L"\"unterminated", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(appframe::CommandLineTail(c.full), c.tail) << c.full;
}

}  // namespace

namespace {

TEST(AppFrame, ADllSeesItsOwnResources) {
    const wincore::UniqueHModule library(::LoadLibraryW(L"appframe_test_dll.dll"));
    ASSERT_TRUE(library);
    const HMODULE dll = library.get();
    auto moduleOf =
        reinterpret_cast<HINSTANCE (*)()>(reinterpret_cast<void*>(::GetProcAddress(dll, "ModuleOfFramework")));
    auto loadText =
        reinterpret_cast<int (*)(wchar_t*, int)>(reinterpret_cast<void*>(::GetProcAddress(dll, "LoadText")));
    auto pictureSize = reinterpret_cast<DWORD (*)()>(reinterpret_cast<void*>(::GetProcAddress(dll, "PictureSize")));
    ASSERT_TRUE(moduleOf && loadText && pictureSize);
    EXPECT_EQ(moduleOf(), dll);
    wchar_t text[64] = {};
    loadText(text, 64);
    EXPECT_STREQ(text, L"来自 DLL 的文字");
    EXPECT_GT(pictureSize(), 0u);
    // The program's own copy of the framework still names the program.
    EXPECT_EQ(appframe::LoadResString(201), L"");
}

}  // namespace
