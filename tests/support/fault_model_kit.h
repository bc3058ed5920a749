#pragma once
// How a model of a system function is written (fault_models.cpp) and what its
// replacement asks the sweep (fault_sweep.cpp). Internal to the test support.
//
// A model is one line:
//   SWEEP_RETURNS(kernel32, CreateFileW, INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED)
// declares the replacement of kernel32.dll!CreateFileW: a call the sweep picked returns
// INVALID_HANDLE_VALUE with that last error, without calling the function; every other
// call goes to the function. The replacement has the function's own type (decltype of the
// declaration in the system headers), so arguments, result and calling convention are the
// function's: a wrong model does not compile.

#include <cerrno>
#include <tuple>
#include <utility>

#include <windows.h>

#include "testsupport/fault_sweep.h"

namespace testsupport::sweep::detail {

// True when this call is the one the run fails; counts it either way. Keeps the last error.
bool ShouldFail(int id) noexcept;
// Registers a model; returns its id.
int Register(FunctionModel model);
// Defined beside the models: a call of it links them into every program that watches.
void LinkModels() noexcept;

// The module's heap blocks, for the allocation models: each with the address the module
// called from (the replacement records it for the call it is in).
void NoteAllocation(void* block, std::size_t bytes) noexcept;
inline thread_local void* t_caller = nullptr;
// The module's objects (ObjectKind), for the models of the functions that make and
// release them.
void NoteObject(ObjectKind kind, const void* object) noexcept;
void NoteRelease(const void* object) noexcept;
void NoteFree(void* block) noexcept;

// What a module that asked GetProcAddress(module, name) for `real` gets instead: the model's
// replacement, or a counting stub. `real` itself when it is not code.
FARPROC WatchedProcedure(HMODULE module, const char* name, FARPROC real) noexcept;

// A failure result with its last error.
template <typename R>
R Error(R result, DWORD error) noexcept {
    ::SetLastError(error);
    return result;
}

// Writes an out-parameter the failure leaves empty (when the caller passed one).
template <typename P, typename V>
void Put(P out, V value) noexcept {
    if (out) *out = value;
}

template <std::size_t N, typename... A>
decltype(auto) Arg(A&&... a) noexcept {
    return std::get<N>(std::forward_as_tuple(std::forward<A>(a)...));
}

// The failure of model `Tag`, given the call's arguments: specialised by each model.
template <typename Tag>
struct Failure;

// The replacement: the function's own signature and calling convention.
template <typename Tag, typename F>
struct Hook;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
template <typename Tag, typename R, typename... A>
struct Hook<Tag, R (*)(A...)> {
    static R __cdecl Call(A... a) {
        t_caller = __builtin_return_address(0);
        if (ShouldFail(Tag::id)) return Failure<Tag>::Make(a...);
        return Failure<Tag>::Pass(a...);
    }
};
#if defined(_WIN32) && !defined(_WIN64)
template <typename Tag, typename R, typename... A>
struct Hook<Tag, R(__stdcall*)(A...)> {
    static R __stdcall Call(A... a) {
        t_caller = __builtin_return_address(0);
        if (ShouldFail(Tag::id)) return Failure<Tag>::Make(a...);
        return Failure<Tag>::Pass(a...);
    }
};
#endif

// The replacement of a function that cannot fail but whose calls the ledgers must see
// (free, EndPaint): never failed, never counted as a call that can fail.
template <typename Tag, typename F>
struct Watcher;
template <typename Tag, typename R, typename... A>
struct Watcher<Tag, R (*)(A...)> {
    static R __cdecl Call(A... a) {
        t_caller = __builtin_return_address(0);
        return Failure<Tag>::Pass(a...);
    }
};
#if defined(_WIN32) && !defined(_WIN64)
template <typename Tag, typename R, typename... A>
struct Watcher<Tag, R(__stdcall*)(A...)> {
    static R __stdcall Call(A... a) {
        t_caller = __builtin_return_address(0);
        return Failure<Tag>::Pass(a...);
    }
};
#endif
#pragma GCC diagnostic pop

// What every model's Failure has by default: a call that is not failed goes on.
template <typename Tag>
struct PassOn {
    template <typename... A>
    static auto Pass(A... a) {
        return Tag::real(a...);
    }
};

template <typename Tag, Kind K>
struct Registration {
    explicit Registration(const char* failure) {
        void* hook;
        if constexpr (K == Kind::CannotFail) {
            hook = reinterpret_cast<void*>(&Watcher<Tag, typename Tag::Fn>::Call);
        } else {
            hook = reinterpret_cast<void*>(&Hook<Tag, typename Tag::Fn>::Call);
        }
        Tag::id = Register({Tag::dll, Tag::name, K, failure, hook, reinterpret_cast<void**>(&Tag::real), -1});
    }
};

}  // namespace testsupport::sweep::detail

// The model's tag: the function's name, DLL, type and real address. `symbol` is the
// declaration (Gdiplus::DllExports::GdipAlloc), `name` the export's name.
#define SWEEP_TAG(dll_, symbol_, name_)                  \
    struct name_##_model {                               \
        static constexpr const char* dll = #dll_ ".dll"; \
        static constexpr const char* name = #name_;      \
        using Fn = decltype(&symbol_);                   \
        static inline Fn real = nullptr;                 \
        static inline int id = -1;                       \
    };

#define SWEEP_REGISTER(name_, kind_, text_)                                                               \
    static const testsupport::sweep::detail::Registration<name_##_model, testsupport::sweep::Kind::kind_> \
        name_##_registered{text_};

// A failure written out: `body` returns the failure, with the call's arguments in `a...`
// (Arg<N>(a...) is the N-th) and the function in `real`. A call not failed goes on.
#define SWEEP_FAILS_AS(dll_, symbol_, name_, kind_, text_, ...)                            \
    SWEEP_TAG(dll_, symbol_, name_)                                                        \
    template <>                                                                            \
    struct Failure<name_##_model> : PassOn<name_##_model> {                                \
        template <typename... A>                                                           \
        static auto Make([[maybe_unused]] A... a) -> decltype(name_##_model::real(a...)) { \
            [[maybe_unused]] const auto real = name_##_model::real;                        \
            __VA_ARGS__                                                                    \
        }                                                                                  \
    };                                                                                     \
    SWEEP_REGISTER(name_, kind_, text_)

// Returns `result` with the last error `error`.
#define SWEEP_RETURNS(dll_, name_, result_, error_)                    \
    SWEEP_FAILS_AS(dll_, ::name_, name_, Fails, #result_ ", " #error_, \
                   return Error(decltype(real(a...))(result_), error_);)
// Returns a status (HRESULT, LSTATUS, a GDI+ Status, an engine error code); no last error.
#define SWEEP_STATUS(dll_, name_, status_) SWEEP_FAILS_AS(dll_, ::name_, name_, Fails, #status_, return status_;)
// A release: the function runs, then `result` and `error` report a failure.
#define SWEEP_RELEASES(dll_, name_, result_, error_)                                                    \
    SWEEP_FAILS_AS(dll_, ::name_, name_, Releases, "released, then " #result_ ", " #error_, real(a...); \
                   return Error(decltype(real(a...))(result_), error_);)

// A function that makes an object of kind `kind_` (ObjectKind) and returns it: a failure is
// `result_` with `error_`; what it made is the module's until it releases it.
#define SWEEP_MAKES(dll_, name_, result_, error_, kind_)                        \
    SWEEP_TAG(dll_, ::name_, name_)                                             \
    template <>                                                                 \
    struct Failure<name_##_model> {                                             \
        template <typename... A>                                                \
        static auto Make(A... a) {                                              \
            return Error(decltype(name_##_model::real(a...))(result_), error_); \
        }                                                                       \
        template <typename... A>                                                \
        static auto Pass(A... a) {                                              \
            auto made = name_##_model::real(a...);                              \
            if (made) NoteObject(ObjectKind::kind_, made);                      \
            return made;                                                        \
        }                                                                       \
    };                                                                          \
    SWEEP_REGISTER(name_, Fails, #result_ ", " #error_)

// A release of the object in argument `arg_`: it is gone whether the call then reports
// success or (failed) `result_` with `error_`.
#define SWEEP_RELEASES_OBJECT(dll_, name_, arg_, result_, error_)               \
    SWEEP_TAG(dll_, ::name_, name_)                                             \
    template <>                                                                 \
    struct Failure<name_##_model> {                                             \
        template <typename... A>                                                \
        static auto Make(A... a) {                                              \
            Pass(a...);                                                         \
            return Error(decltype(name_##_model::real(a...))(result_), error_); \
        }                                                                       \
        template <typename... A>                                                \
        static auto Pass(A... a) {                                              \
            NoteRelease(Arg<arg_>(a...));                                       \
            return name_##_model::real(a...);                                   \
        }                                                                       \
    };                                                                          \
    SWEEP_REGISTER(name_, Releases, "released, then " #result_ ", " #error_)

// A function that documents no failure: counted, never failed.
#define SWEEP_CANNOT_FAIL(dll_, name_, why_)                                                               \
    namespace {                                                                                            \
    struct name_##_unfailing {                                                                             \
        name_##_unfailing() {                                                                              \
            testsupport::sweep::detail::Register(                                                          \
                {#dll_ ".dll", #name_, testsupport::sweep::Kind::CannotFail, why_, nullptr, nullptr, -1}); \
        }                                                                                                  \
    } const name_##_registered;                                                                            \
    }
