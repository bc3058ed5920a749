#pragma once
// The notification-area icon: one per process, living on a tray thread of its own.

#include <cstdint>

namespace hostutil::tray {

using EventCallback = void(__cdecl*)(std::int32_t code, const char* text);

std::int32_t Init(EventCallback callback);
std::int32_t Uninit();
bool SetIconFromFile(const wchar_t* path);
bool SetIconFromBase64(const char* text);
std::int32_t SetTip(const wchar_t* tip);
std::int32_t Show();
std::int32_t Hide();
std::int32_t Flash(std::int32_t period_ms);

}  // namespace hostutil::tray
