#pragma once
// A thread that keeps its own module (the EXE or DLL this header is compiled into)
// loaded while it runs. A client may unload a library right after telling one of its
// threads to stop; the thread holds a reference from before it starts and leaves
// through FreeLibraryAndExitThread, so no code of the module runs after the unload.

#include <memory>
#include <type_traits>
#include <utility>

#include <windows.h>

#include "wincore/module_ref.h"
#include "wincore/unique_resource.h"

namespace wincore {
namespace module_thread_detail {

template <typename Body>
struct Start {
    Body body;
    HMODULE module;
};

template <typename Body>
DWORD WINAPI Entry(void* param) {
    HMODULE module = nullptr;
    DWORD result = 0;
    {
        // The body and what it captured are destroyed here, while the module is still
        // ours: their destructors are the module's code too.
        std::unique_ptr<Start<Body>> start(static_cast<Start<Body>*>(param));
        module = start->module;
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            start->body();
        } else {
            result = static_cast<DWORD>(start->body());
        }
    }
    ::FreeLibraryAndExitThread(module, result);
}

}  // namespace module_thread_detail

// Runs `body()` on a new thread holding a reference on this module; the thread's exit
// code is what body returns (0 for a void body). Returns the thread's handle, or an
// empty one on failure with the reference dropped, `body` destroyed unrun (so what it
// captured is released), and the failing call's last error kept.
template <typename Body>
[[nodiscard]] UniqueHandle StartModuleThread(Body&& body) {
    using Stored = std::decay_t<Body>;
    UniqueHModule reference = ReferenceThisModule();
    if (!reference) return {};
    const HMODULE module = reference.get();
    auto start = std::make_unique<module_thread_detail::Start<Stored>>(
        module_thread_detail::Start<Stored>{std::forward<Body>(body), module});
    UniqueHandle thread(::CreateThread(nullptr, 0, &module_thread_detail::Entry<Stored>, start.get(), 0, nullptr));
    if (!thread) return {};  // `start` and `reference` go, the last error stays
    (void)start.release();   // the thread owns both now
    (void)reference.release();
    return thread;
}

}  // namespace wincore
