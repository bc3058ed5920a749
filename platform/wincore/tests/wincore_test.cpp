// The owning-wrapper family and the module-holding thread, on real resources.
#include <windows.h>

#include <gtest/gtest.h>

#include "testsupport/wait.h"
#include "wincore/com.h"
#include "wincore/crypt.h"
#include "wincore/gdiplus.h"
#include "wincore/module_ref.h"
#include "wincore/module_thread.h"
#include "wincore/unique_resource.h"
#include "wincore/winhttp.h"
#include "wincore/wintrust.h"

namespace {

// A resource kind whose close is seen: counts closes and clobbers the last error, as a
// real close call that fails would.
int g_closes = 0;
struct CountingTraits {
    using pointer = int;
    static constexpr pointer invalid() noexcept { return 0; }
    static bool is_valid(pointer p) noexcept { return p != 0; }
    static void close(pointer) noexcept {
        ++g_closes;
        ::SetLastError(ERROR_INVALID_HANDLE);
    }
};
using Counted = wincore::UniqueResource<CountingTraits>;

TEST(UniqueResource, ClosesOnceAndKeepsTheLastError) {
    g_closes = 0;
    {
        Counted a(7);
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        a.reset();
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(g_closes, 1);
        Counted b(8);
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));  // b's close on scope exit
    EXPECT_EQ(g_closes, 2);
}

TEST(UniqueResource, MoveTransfersAndPutReleasesFirst) {
    g_closes = 0;
    Counted a(1);
    Counted b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), 1);
    Counted c(2);
    c = std::move(b);  // c's old value closes, b's moves in
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(c.get(), 1);
    int* slot = c.put();  // an out-parameter never overwrites a held resource
    EXPECT_EQ(g_closes, 2);
    *slot = 3;
    EXPECT_EQ(c.get(), 3);
    EXPECT_EQ(c.release(), 3);
    EXPECT_EQ(g_closes, 2);
}

TEST(UniqueResource, NullAndInvalidHandleValueAreBothEmpty) {
    EXPECT_FALSE(wincore::UniqueHandle());
    EXPECT_FALSE(wincore::UniqueHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(wincore::UniqueFindHandle(INVALID_HANDLE_VALUE));
}

TEST(UniqueResource, KernelHandleClosesOnScopeExit) {
    HANDLE raw = nullptr;
    {
        wincore::UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(event);
        raw = event.get();
        DWORD flags = 0;
        EXPECT_TRUE(::GetHandleInformation(raw, &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags));
}

TEST(ComPtr, DropsExactlyItsOwnReference) {
    wincore::UniqueStream outer;
    ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, outer.put()), S_OK);
    {
        wincore::UniqueStream inner;
        outer.get()->AddRef();
        inner.reset(outer.get());
        wincore::UniqueStream moved(std::move(inner));
        EXPECT_FALSE(inner);
    }
    // One reference left: ours. AddRef answers the count after it.
    EXPECT_EQ(outer.get()->AddRef(), 2u);
    EXPECT_EQ(outer.get()->Release(), 1u);
}

TEST(CryptHandles, HashAndContextCloseOnScopeExit) {
    wincore::UniqueCryptProv prov;
    ASSERT_TRUE(::CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    HCRYPTHASH raw = 0;
    {
        wincore::UniqueCryptHash hash;
        ASSERT_TRUE(::CryptCreateHash(prov.get(), CALG_MD5, 0, 0, hash.put()));
        raw = hash.get();
        const BYTE byte = 1;
        EXPECT_TRUE(::CryptHashData(raw, &byte, 1, 0));
    }
    const BYTE byte = 1;
    EXPECT_FALSE(::CryptHashData(raw, &byte, 1, 0));
    // The context is released too: a hash can no longer be made from it.
    const HCRYPTPROV rawProv = prov.get();
    prov.reset();
    HCRYPTHASH again = 0;
    EXPECT_FALSE(::CryptCreateHash(rawProv, CALG_MD5, 0, 0, &again));
}

TEST(InternetHandle, ClosesOnScopeExitAndKeepsTheLastError) {
    HINTERNET raw = nullptr;
    {
        wincore::UniqueHInternet session(::WinHttpOpen(L"wincore-test", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        ASSERT_TRUE(session);
        raw = session.get();
        DWORD timeout = 1000;
        EXPECT_TRUE(::WinHttpSetOption(raw, WINHTTP_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout));
        ::SetLastError(ERROR_WINHTTP_TIMEOUT);
    }
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
    DWORD timeout = 1000;
    EXPECT_FALSE(::WinHttpSetOption(raw, WINHTTP_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout));
}

TEST(WindowDc, MovesAndReleasesOnce) {
    wincore::WindowDc screen(nullptr);
    ASSERT_TRUE(screen);
    wincore::WindowDc moved(std::move(screen));
    EXPECT_FALSE(screen);
    ASSERT_TRUE(moved);
    EXPECT_GT(::GetDeviceCaps(moved.get(), BITSPIXEL), 0);
    ::SetLastError(ERROR_MORE_DATA);
    moved.reset();
    EXPECT_FALSE(moved);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
}

// An unsigned file is not trusted; the scope closes the provider state and keeps the
// caller's last error. (Signed installers are verified by the updater's own tests.)
TEST(TrustVerification, UnsignedFileIsNotTrusted) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = self;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    {
        wincore::TrustVerification verification(action, data);
        EXPECT_FALSE(verification.trusted());
        EXPECT_EQ(data.dwStateAction, static_cast<DWORD>(WTD_STATEACTION_VERIFY));
        ::SetLastError(ERROR_BAD_FORMAT);
    }
    EXPECT_EQ(data.dwStateAction, static_cast<DWORD>(WTD_STATEACTION_CLOSE));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
}

// The library is unloaded by its client while its thread still waits: the thread's
// reference keeps the code in place, the thread finishes its work in the library, and
// the library goes only when the thread has left it. Without the reference the thread
// would wake up in unmapped code and take the process down.
TEST(ModuleThread, OutlivesTheClientsFreeLibrary) {
    wincore::UniqueHandle go(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    wincore::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(go && done);
    HMODULE dll = ::LoadLibraryW(L"wincore_thread_dll.dll");
    ASSERT_TRUE(dll);
    auto start = reinterpret_cast<HANDLE(__cdecl*)(HANDLE, HANDLE)>(
        reinterpret_cast<void*>(::GetProcAddress(dll, "StartHeldThread")));
    ASSERT_TRUE(start);
    wincore::UniqueHandle thread(start(go.get(), done.get()));
    ASSERT_TRUE(thread);

    ASSERT_TRUE(::FreeLibrary(dll));
    EXPECT_EQ(::GetModuleHandleW(L"wincore_thread_dll.dll"), dll) << "the thread's reference keeps it loaded";

    ::SetEvent(go.get());
    ASSERT_EQ(::WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(done.get(), 0), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeThread(thread.get(), &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(testsupport::WaitUntil([] { return ::GetModuleHandleW(L"wincore_thread_dll.dll") == nullptr; }))
        << "the thread's exit drops the last reference";
}

// The body owns what it captured; it is destroyed on the thread before the thread leaves.
TEST(ModuleThread, BodyCapturesAreReleasedWhenTheThreadEnds) {
    wincore::UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    const HANDLE raw = event.get();
    wincore::UniqueHandle thread =
        wincore::StartModuleThread([owned = std::move(event)] { return ::SetEvent(owned.get()) ? 7 : 0; });
    ASSERT_TRUE(thread);
    ASSERT_EQ(::WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeThread(thread.get(), &code));
    EXPECT_EQ(code, 7u);
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags)) << "the body's handle closes with the body";
}

// The memory owners free what their producers handed out, through the producer's own
// allocator: afterwards neither COM's allocator nor the local heap knows the block.
TEST(MemoryOwners, FreeWithTheProducersAllocator) {
    wincore::ComPtr<IMalloc> malloc;
    ASSERT_EQ(::CoGetMalloc(1, malloc.put()), S_OK);
    wincore::UniqueCoTaskMem<LPOLESTR> text;
    ASSERT_EQ(::StringFromCLSID(CLSID_NULL, text.put()), S_OK);
    EXPECT_STREQ(text.get(), L"{00000000-0000-0000-0000-000000000000}");
    void* const block = text.get();
    EXPECT_EQ(malloc.get()->DidAlloc(block), 1);
    text.reset();
    EXPECT_EQ(malloc.get()->DidAlloc(block), 0);

    wincore::UniqueHLocal local(::LocalAlloc(LMEM_MOVEABLE, 16));
    ASSERT_TRUE(local);
    const HLOCAL handle = local.get();
    EXPECT_NE(::LocalFlags(handle), LMEM_INVALID_HANDLE);
    local.reset();
    EXPECT_EQ(::LocalFlags(handle), LMEM_INVALID_HANDLE);

    const wincore::UniqueBstr bstr(::SysAllocStringLen(L"a\0b", 3));
    ASSERT_TRUE(bstr);
    EXPECT_EQ(::SysStringLen(bstr.get()), 3u);
}

// GDI+ started once for the process: a flat-API bitmap is made and owned.
TEST(GdiplusOwners, ProcessStartAndFlatBitmap) {
    ASSERT_TRUE(wincore::StartGdiplusForProcess());
    EXPECT_TRUE(wincore::StartGdiplusForProcess()) << "a second call finds it started";
    wincore::UniqueGpBitmap bitmap;
    ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, bitmap.put()),
              Gdiplus::Ok);
    UINT width = 0;
    EXPECT_EQ(Gdiplus::DllExports::GdipGetImageWidth(bitmap.get(), &width), Gdiplus::Ok);
    EXPECT_EQ(width, 3u);
}

using TakeReferenceFn = HMODULE(__cdecl*)();
using PinFn = BOOL(__cdecl*)();

// A library's reference on itself keeps it loaded past its client's FreeLibrary until the
// reference goes; a pin keeps it whatever FreeLibrary calls follow.
TEST(ModuleRef, ReferenceHoldsTheLibraryUntilGivenBack) {
    HMODULE dll = ::LoadLibraryW(L"wincore_thread_dll.dll");
    ASSERT_TRUE(dll);
    auto take =
        reinterpret_cast<TakeReferenceFn>(reinterpret_cast<void*>(::GetProcAddress(dll, "TakeModuleReference")));
    ASSERT_TRUE(take);
    const HMODULE reference = take();
    ASSERT_EQ(reference, dll);
    ASSERT_TRUE(::FreeLibrary(dll));
    EXPECT_EQ(::GetModuleHandleW(L"wincore_thread_dll.dll"), dll);
    ASSERT_TRUE(::FreeLibrary(reference));
    EXPECT_EQ(::GetModuleHandleW(L"wincore_thread_dll.dll"), nullptr);
}

TEST(ModuleRef, PinHoldsTheLibraryForGood) {
    HMODULE dll = ::LoadLibraryW(L"wincore_thread_dll.dll");
    ASSERT_TRUE(dll);
    auto pin = reinterpret_cast<PinFn>(reinterpret_cast<void*>(::GetProcAddress(dll, "PinModule")));
    ASSERT_TRUE(pin);
    ASSERT_TRUE(pin());
    ::FreeLibrary(dll);
    ::FreeLibrary(dll);
    EXPECT_EQ(::GetModuleHandleW(L"wincore_thread_dll.dll"), dll);
}

}  // namespace
