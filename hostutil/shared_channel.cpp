#include "shared_channel.h"

#include <cstring>

#include <windows.h>

#include "channel_layout.h"
#include "wincore/committed_memory.h"

namespace hostutil {

namespace ch = channel;
using wincore::UniqueHandle;

namespace {

// Fields of the shared header are written one at a time; they are read only through
// the snapshots of channel_layout.h, since another process may change them at any moment.
void StoreField(std::uint8_t* view, std::size_t offset, std::uint32_t v) noexcept {
    std::memcpy(view + offset, &v, sizeof v);
}

// A channel is found by its name: without one, the system would make an unnamed mapping
// no peer can open.
bool Named(const wchar_t* name) noexcept { return name && *name; }

}  // namespace

bool SharedChannel::Create(const wchar_t* name, std::int32_t width, std::int32_t height, std::int32_t depth) {
    if (!Named(name)) return false;  // refused: the channel there is stays
    // Checked before our own channel goes, so that our own name counts as taken too.
    const bool exists = UniqueHandle(::OpenFileMappingW(FILE_MAP_READ, FALSE, name)).valid();
    Close();
    if (exists) return false;

    const std::uint32_t size = ch::MappingSize(ch::PayloadSize(width, height, depth));
    ::SetLastError(ERROR_SUCCESS);
    UniqueHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name));
    // Another process may have made it between the check above and here.
    if (!mapping || ::GetLastError() == ERROR_ALREADY_EXISTS) return false;
    wincore::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, kChannelMutexName));
    UniqueHandle event(::CreateEventW(nullptr, FALSE, FALSE, kChannelEventName));
    if (!view || !mutex || !event) return false;
    if (!wincore::MeasureView(view.get()).fully_committed()) return false;

    auto* bytes = static_cast<std::uint8_t*>(view.get());
    StoreField(bytes, offsetof(ch::Header, state), ch::kStateCreated);
    StoreField(bytes, offsetof(ch::Header, data_offset), ch::kHeaderSize);
    StoreField(bytes, offsetof(ch::Header, depth), static_cast<std::uint32_t>(depth));
    StoreField(bytes, offsetof(ch::Header, width), static_cast<std::uint32_t>(width));
    StoreField(bytes, offsetof(ch::Header, height), static_cast<std::uint32_t>(height));

    m_mapping = std::move(mapping);
    m_view = std::move(view);
    m_mutex = std::move(mutex);
    m_event = std::move(event);
    m_data = bytes + ch::kHeaderSize;
    m_capacity = ch::Capacity(size);
    m_sizes = ch::ChannelSizes{width, height, depth};
    m_creator = true;
    return true;
}

bool SharedChannel::Open(const wchar_t* name, std::int32_t* width, std::int32_t* height, std::int32_t* depth) {
    if (!Named(name)) return false;  // refused: the channel there is stays
    Close();
    UniqueHandle mapping(::OpenFileMappingW(FILE_MAP_READ, FALSE, name));
    if (!mapping) return false;
    wincore::UniqueView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
    UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, kChannelMutexName));
    UniqueHandle event(::CreateEventW(nullptr, FALSE, FALSE, kChannelEventName));
    if (!view || !mutex || !event) return false;

    // Only committed pages can be touched: a mapping made under our name with pages only
    // reserved (SEC_RESERVE) would fault on the first read. Refused unless all committed.
    const auto* bytes = static_cast<const std::uint8_t*>(view.get());
    const wincore::ViewExtent extent = wincore::MeasureView(bytes);
    if (!extent.fully_committed() || extent.size < ch::kHeaderSize) return false;
    const std::size_t view_size = extent.size;

    // One reading of the header decides everything: the sizes handed to the caller (who
    // sizes its destination from them), our destination bound and the data area.
    const ch::HeaderFields header = ch::ReadHeaderFields(bytes);
    const auto area = ch::LocateDataArea(header.data_offset, view_size);
    if (!area) return false;

    if (width) *width = header.width;
    if (height) *height = header.height;
    if (depth) *depth = header.depth;

    m_mapping = std::move(mapping);
    m_view = std::move(view);
    m_mutex = std::move(mutex);
    m_event = std::move(event);
    // An honest header's sizes give the exact data area; the committed view (whole
    // pages) bounds any header.
    const std::uint32_t mapping_size = ch::MappingSize(ch::PayloadSize(header.width, header.height, header.depth));
    std::uint32_t capacity = area->capacity;
    if (mapping_size >= area->offset && mapping_size - area->offset < capacity) capacity = mapping_size - area->offset;
    m_data = ViewBytes() + area->offset;
    m_capacity = capacity;
    m_sizes = ch::ChannelSizes{header.width, header.height, header.depth};
    m_creator = false;
    return true;
}

bool SharedChannel::Write(const void* source, std::uint32_t count) noexcept {
    if (!IsOpen() || !m_creator) return false;  // an opener's view is read-only
    if (!ch::WriteFits(count, m_capacity) || (count != 0 && source == nullptr)) return false;

    const DWORD wait = ::WaitForSingleObject(m_mutex.get(), INFINITE);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return false;  // never write unguarded
    if (count != 0) std::memcpy(m_data, source, count);
    StoreField(ViewBytes(), offsetof(ch::Header, data_length), count);
    ::ReleaseMutex(m_mutex.get());
    return true;
}

bool SharedChannel::Read(void* destination, std::int32_t pitch) noexcept {
    if (!IsOpen()) return false;
    if (ch::ReadDataLength(ViewBytes()) == 0) return true;

    // The reader never waits: a busy writer means no image this time.
    const DWORD wait = ::WaitForSingleObject(m_mutex.get(), 0);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return true;

    // The length is read again under the mutex, once, and cut to our data area, so
    // neither a stale nor a hostile length takes the copy past the mapping. The BMP
    // fields are read once too; the plan keeps the rows to the channel's rows and row
    // size as we created or opened it (what the client's destination holds), whatever
    // the image says.
    std::uint32_t available = ch::ReadDataLength(ViewBytes());
    if (available > m_capacity) available = m_capacity;
    const ch::RowCopy plan = available < ch::kBmpHeaderSize
                                 ? ch::RowCopy{}
                                 : ch::PlanRead(ch::ReadBmpFields(m_data), available, pitch, m_sizes);
    const auto address = reinterpret_cast<std::uintptr_t>(destination);
    if (destination && ch::RowsFitAddressSpace(address, plan, pitch, UINTPTR_MAX)) {
        for (std::uint32_t i = 0; i < plan.rows; ++i) {
            // Checked above: every row's address fits uintptr_t and does not wrap.
            const auto distance = static_cast<std::uintptr_t>(ch::RowDistance(i, pitch));
            auto* row = reinterpret_cast<std::uint8_t*>(pitch < 0 ? address - distance : address + distance);
            std::memcpy(row, m_data + ch::kBmpHeaderSize + static_cast<std::size_t>(i) * plan.row_size, plan.row_size);
        }
    }
    ::ReleaseMutex(m_mutex.get());
    return true;
}

void SharedChannel::Close() noexcept {
    if (m_view && m_creator) StoreField(ViewBytes(), offsetof(ch::Header, state), ch::kStateClosed);
    m_view.reset();
    m_mapping.reset();
    m_mutex.reset();
    m_event.reset();
    m_data = nullptr;
    m_capacity = 0;
    m_sizes = ch::ChannelSizes{};
    m_creator = false;
}

}  // namespace hostutil
