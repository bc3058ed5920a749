// The program's own version resource.

#include "version_resource.h"

#include <cwchar>

#include "message_box.h"

namespace update {

OwnVersionResource::OwnVersionResource() {
    wchar_t path[MAX_PATH] = {};
    if (::GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) {
        m_failure = Failure::Path;
        m_error = ::GetLastError();
        return;
    }
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) {
        m_failure = Failure::Size;
        m_error = ::GetLastError();
        return;
    }
    m_block.assign(size + 1, 0);
    if (!::GetFileVersionInfoW(path, 0, size, m_block.data())) {
        m_failure = Failure::Read;
        m_error = ::GetLastError();
        m_block.clear();
    }
}

std::optional<std::wstring> OwnVersionResource::Text(const wchar_t* name) const {
    if (m_block.empty()) return std::nullopt;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueW does not write into the block it is given.
    if (!::VerQueryValueW(const_cast<BYTE*>(m_block.data()), key.c_str(), &value, &length)) return std::nullopt;
    if (!value || length == 0) return std::wstring();
    const auto* text = static_cast<const wchar_t*>(value);
    return std::wstring(text, ::wcsnlen(text, length));
}

void CheckOwnFileVersion() {
    const OwnVersionResource resource;
    const int error = static_cast<int>(resource.error());
    switch (resource.failure()) {
    case OwnVersionResource::Failure::Path: ShowMessage(L"h获取程序的文件路径失败，错误码：%d\n", error); return;
    case OwnVersionResource::Failure::Size:
        ShowMessage(L"获取版本资源长度失败,文件不包含版本信息,错误码：%d\n", error);
        return;
    case OwnVersionResource::Failure::Read: ShowMessage(L"获取文件版本信息失败，错误码：%d\n", error); return;
    case OwnVersionResource::Failure::None: break;
    }
    if (!resource.Text(L"FileVersion")) ShowMessage(L"%ls", L"请求的程序版本信息不存在。\n");
}

}  // namespace update
