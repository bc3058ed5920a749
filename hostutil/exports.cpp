// hostutil's C exports: argument passing and the result buffers; the work is in the
// query, tray, channel and pipe files. No exception crosses an export.

#include "hostutil.h"

#include <string>

#include "dll_search_path.h"
#include "mac_address.h"
#include "pipe_client.h"
#include "process_control.h"
#include "process_list.h"
#include "shared_channel.h"
#include "tray.h"
#include "window_list.h"
#include "wincore/export_guard.h"

namespace {

// One result buffer per text-returning export, released when the library unloads. Made
// empty at load with nothing to allocate (function statics would take the C++ run-time's
// once-guard, whose lock is made on first use and can fail there).
constinit std::string g_window_list;
constinit std::string g_process_list;
constinit std::wstring g_mac_address;

constexpr char kEmptyList[] = "[]";
constexpr wchar_t kNoAddress[] = L"";

hostutil::SharedChannel g_channel;

}  // namespace

extern "C" {

const char* __cdecl getWindowInfo(const wchar_t* title_filter, const wchar_t* class_filter, uint8_t tool_windows,
                                  uint8_t child_windows) {
    return wincore::GuardedCall<const char*>(kEmptyList, [&] {
        std::string& buffer = g_window_list;
        buffer.clear();
        buffer = hostutil::ListWindows(title_filter, class_filter, tool_windows != 0, child_windows != 0);
        return buffer.c_str();
    });
}

const char* __cdecl getProcessInfo(const wchar_t* exe_filter) {
    return wincore::GuardedCall<const char*>(kEmptyList, [&] {
        std::string& buffer = g_process_list;
        buffer.clear();
        auto list = hostutil::ListProcesses(exe_filter);
        if (!list) return kEmptyList;
        buffer = std::move(*list);
        return buffer.c_str();
    });
}

int32_t __cdecl killProcess(const wchar_t* exe_name) {
    return wincore::GuardedCall<int32_t>(-1, [&] { return hostutil::KillProcessesByName(exe_name); });
}

bool __cdecl killProcessById(uint32_t process_id) {
    return wincore::GuardedCall(false, [&] { return hostutil::KillProcessById(process_id); });
}

int32_t __cdecl openProcess(const wchar_t* application, const wchar_t* command_line, const wchar_t* directory) {
    return wincore::GuardedCall<int32_t>(-1,
                                         [&] { return hostutil::StartProcess(application, command_line, directory); });
}

int32_t __cdecl waitProcess(uint32_t process_id, HostutilProcessEndCallback callback) {
    return wincore::GuardedCall<int32_t>(-1, [&] { return hostutil::WatchProcess(process_id, callback); });
}

const wchar_t* __cdecl GetMacAddress(void) {
    return wincore::GuardedCall<const wchar_t*>(kNoAddress, [] {
        auto address = hostutil::EthernetMacAddress();
        if (!address) return kNoAddress;  // the buffer keeps the last address found
        std::wstring& buffer = g_mac_address;
        buffer = std::move(*address);
        return buffer.c_str();
    });
}

int32_t __cdecl addDllDirectory(const wchar_t* directory) {
    return wincore::GuardedCall<int32_t>(-1, [&] { return hostutil::AddDllSearchDirectory(directory); });
}

bool __cdecl createSharedMemory(const wchar_t* name, int32_t width, int32_t height, int32_t depth) {
    return wincore::GuardedCall(false, [&] { return g_channel.Create(name, width, height, depth); });
}

bool __cdecl openSharedMemory(const wchar_t* name, int32_t* width, int32_t* height, int32_t* depth) {
    return wincore::GuardedCall(false, [&] { return g_channel.Open(name, width, height, depth); });
}

bool __cdecl writeSharedMemory(const void* source, uint32_t count) { return g_channel.Write(source, count); }

bool __cdecl readSharedMemory(void* destination, uint32_t /*unused*/, int32_t pitch) {
    return g_channel.Read(destination, pitch);
}

bool __cdecl closeSharedMemory(void) {
    g_channel.Close();
    return true;
}

int32_t __cdecl pipclient(void) { return hostutil::ProbeChatPipe(); }

int32_t __cdecl core_initTray(int32_t /*unused*/, HostutilTrayEventCallback callback) {
    return wincore::GuardedCall<int32_t>(-1, [&] { return hostutil::tray::Init(callback); });
}

int32_t __cdecl core_uninitTray(void) {
    return wincore::GuardedCall<int32_t>(0, [] { return hostutil::tray::Uninit(); });
}

bool __cdecl core_SetTrayIconFromFile(const wchar_t* path) {
    return wincore::GuardedCall(true, [&] { return hostutil::tray::SetIconFromFile(path); });
}

bool __cdecl core_SetTrayIconFromBase64(const char* base64) {
    return wincore::GuardedCall(false, [&] { return hostutil::tray::SetIconFromBase64(base64); });
}

int32_t __cdecl core_SetTrayIconTip(const wchar_t* tip) {
    return wincore::GuardedCall<int32_t>(0, [&] { return hostutil::tray::SetTip(tip); });
}

int32_t __cdecl core_ShowIcon(void) {
    return wincore::GuardedCall<int32_t>(0, [] { return hostutil::tray::Show(); });
}

int32_t __cdecl core_HideIcon(void) {
    return wincore::GuardedCall<int32_t>(0, [] { return hostutil::tray::Hide(); });
}

int32_t __cdecl core_flicker(int32_t period_ms) {
    return wincore::GuardedCall<int32_t>(0, [&] { return hostutil::tray::Flash(period_ms); });
}

// initOverlay, presentOverlay and uninitOverlay (see hostutil.def). The caller removes
// whatever arguments it passed.
bool __cdecl hostutil_overlay_placeholder(void) { return true; }

}  // extern "C"
