// The service's side of the test control: settings only tests change, the call log, the
// flush mark, and injected results and events.

#include "room_service.h"

#include <algorithm>
#include <cstring>
#include <utility>

#ifndef TORVIA_ENGINE_SIGN
#error "TORVIA_ENGINE_SIGN (the sign the stand-in accepts) comes from the build"
#endif

namespace enginesdk {

void RoomService::SetExpectedSign(const char* sign) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    m_expectedSign = sign ? sign : TORVIA_ENGINE_SIGN;
}

void RoomService::SetQualityInterval(uint32_t milliseconds) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    m_qualityInterval = std::max<uint32_t>(milliseconds, 10);
    m_nextQuality = Clock::now() + std::chrono::milliseconds(m_qualityInterval);
    Wake();
}

void RoomService::SetEngineConfigError(int32_t errorCode) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    m_engineConfigError = errorCode;
}

uint32_t RoomService::TakeCallLog(char* buffer, uint32_t capacity) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    const uint32_t length = static_cast<uint32_t>(m_callLog.size());
    if (buffer && capacity) {
        const uint32_t n = std::min(length, capacity - 1);
        std::memcpy(buffer, m_callLog.data(), n);
        buffer[n] = 0;
        if (n == length) m_callLog.clear();
    }
    return length;
}

void RoomService::QueueFlush(std::shared_ptr<FlushMark> mark) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    Queue(false, [mark] { MessageThread::Get().Post(nullptr, mark); });
}

void RoomService::InjectApiCalledResult(int32_t errorCode, const std::string& funcName, const std::string& info) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    Queue(false, [this, errorCode, funcName, info] {
        if (m_apiCallback) m_apiCallback(errorCode, funcName.c_str(), info.c_str(), m_apiContext);
    });
}

int32_t RoomService::InjectEvent(std::function<void(const zego_event_callbacks&)> raise) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    if (!m_engine) return -1;
    Event(std::move(raise));
    return 0;
}

}  // namespace enginesdk
