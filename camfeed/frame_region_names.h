#pragma once
// Names of the kernel objects the writer creates and the device opens; fixed by the device
// interface. Every user takes them from here.

namespace camfeed {

inline constexpr wchar_t kRegionName[] = L"Local\\KVVirtualCamera";
inline constexpr wchar_t kMutexName[] = L"Local\\KVVirtualCamera.mutex";
inline constexpr wchar_t kEventName[] = L"Local\\KVVirtualCamera.mutex.wait";

}  // namespace camfeed
