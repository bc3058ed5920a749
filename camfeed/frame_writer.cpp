#include "frame_writer.h"

#include <cstring>

#include "frame_format.h"
#include "frame_region_names.h"
#include "wincore/committed_memory.h"
#include "wincore/mutex_lock.h"

namespace camfeed {

bool FrameWriter::Open() {
    Close();

    // Opens the region instead when the device (or another writer) made it already.
    m_mapping.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRegionSize, kRegionName));
    if (!m_mapping) return false;

    // Fails too when an existing region is smaller than ours. A region made by someone
    // else with reserved, uncommitted pages maps but faults on the first write: refused.
    m_view.reset(::MapViewOfFile(m_mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, kRegionSize));
    if (!m_view || !wincore::IsCommitted(m_view.get(), kRegionSize)) {
        m_view.reset();
        m_mapping.reset();
        return false;
    }

    // Handles of an earlier IpcOpen are replaced (and so closed). Either may stay null:
    // frames are then written without that half of the signalling.
    m_mutex.reset(::CreateMutexW(nullptr, FALSE, kMutexName));
    m_event.reset(::CreateEventW(nullptr, TRUE, FALSE, kEventName));
    return true;
}

void FrameWriter::Write(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) noexcept {
    if (!Writable() || !m_view) return;
    // Refused before anything is written: the header, the copy and the event all follow.
    const std::uint64_t frame_size = FrameSize(width, height);
    if (!FrameFits(frame_size) || pixels == nullptr) return;

    wincore::MutexLock lock(m_mutex.get());
    if (!lock.acquired()) return;  // the wait itself failed: never write unlocked

    auto* region = static_cast<std::uint8_t*>(m_view.get());
    const FrameHeader header{kFormatRgb24, width, height};
    std::memcpy(region, &header, sizeof header);
    std::memcpy(region + kHeaderSize, pixels, static_cast<std::size_t>(frame_size));  // fits: at most kMaxFrameSize

    // Manual reset: the device resets it when it has taken the frame.
    if (m_event) ::SetEvent(m_event.get());
}

void FrameWriter::Close() noexcept {
    m_view.reset();
    m_mapping.reset();
}

}  // namespace camfeed
