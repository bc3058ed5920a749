#pragma once
// The event side's process-wide state: the client's callback and the publish gate of the
// captured sound level. Each is one machine word, written whole by the exports on the
// client's threads and read without a lock by the handlers on the engine's message thread.

#include <atomic>

#include "rtcbridge.h"

namespace rtcbridge {

inline std::atomic<EventCallback> g_eventCallback{nullptr};
inline std::atomic<bool> publishingFlag{false};

}  // namespace rtcbridge
