#pragma once
// The library's per-process state: the mapped frame region, its mutex and event, and
// the writable flag.

#include <atomic>
#include <cstdint>

#include "wincore/unique_resource.h"

namespace camfeed {

class FrameWriter {
public:
    bool Open();
    void Write(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) noexcept;
    void Close() noexcept;

    void SetWritable(std::int32_t value) noexcept { m_writable.store((value & 0xFF) != 0, std::memory_order_relaxed); }
    bool Writable() const noexcept { return m_writable.load(std::memory_order_relaxed); }

private:
    wincore::UniqueHandle m_mapping;
    wincore::UniqueView m_view;
    wincore::UniqueHandle m_mutex;
    wincore::UniqueHandle m_event;
    // A single flag that any of the client's threads may flip.
    std::atomic<bool> m_writable{false};
};

}  // namespace camfeed
