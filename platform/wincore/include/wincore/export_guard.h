#pragma once
// Exported C functions never let a C++ exception reach the client: the body runs inside
// GuardedCall, and anything thrown becomes the export's plain failure result.

#include <utility>

namespace wincore {

template <typename Result, typename Body>
Result GuardedCall(Result on_failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return on_failure;
    }
}

template <typename Body>
void GuardedCall(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {}
}

}  // namespace wincore
