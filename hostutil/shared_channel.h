#pragma once
// The library's one shared-memory image channel: a named pagefile-backed mapping with
// the 48-byte channel header, guarded between processes by one fixed named mutex.

#include <cstdint>
#include <string>

#include "channel_layout.h"
#include "wincore/unique_resource.h"

namespace hostutil {

inline constexpr wchar_t kChannelMutexName[] = L"ashgrove_shared_sm_mutex";
inline constexpr wchar_t kChannelEventName[] = L"ashgrove_shared_sm_event";

class SharedChannel {
public:
    bool Create(const wchar_t* name, std::int32_t width, std::int32_t height, std::int32_t depth);
    bool Open(const wchar_t* name, std::int32_t* width, std::int32_t* height, std::int32_t* depth);
    bool Write(const void* source, std::uint32_t count) noexcept;
    bool Read(void* destination, std::int32_t pitch) noexcept;
    void Close() noexcept;

private:
    bool IsOpen() const noexcept { return static_cast<bool>(m_view); }
    std::uint8_t* ViewBytes() const noexcept { return static_cast<std::uint8_t*>(m_view.get()); }

    wincore::UniqueHandle m_mapping;
    wincore::UniqueView m_view;
    wincore::UniqueHandle m_mutex;
    wincore::UniqueHandle m_event;
    std::uint8_t* m_data = nullptr;  // view + data offset
    std::uint32_t m_capacity = 0;    // bytes from m_data to the end of the view
    // The sizes as created or opened: all a read knows of the client's destination.
    channel::ChannelSizes m_sizes;
    bool m_creator = false;
};

}  // namespace hostutil
