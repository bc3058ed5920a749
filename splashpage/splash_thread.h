#pragma once

#include <cstdint>

namespace splashpage {

// Starts a splash on a thread of its own; the thread's handle (owned by the caller from
// then on), or 0 when no splash was started.
std::uintptr_t StartSplashThread();

}  // namespace splashpage
