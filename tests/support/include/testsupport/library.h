#pragma once
// Loads a deliverable DLL by file name and finds its exports by name, exactly as the
// client does (LoadLibraryW + GetProcAddress).

#include <stdexcept>
#include <string>

#include <windows.h>

#include "wincore/unique_resource.h"

namespace testsupport {

class Library {
public:
    explicit Library(const wchar_t* file_name) : m_module(::LoadLibraryW(file_name)) {
        if (!m_module) throw std::runtime_error("LoadLibrary failed: error " + std::to_string(::GetLastError()));
    }

    template <typename Fn>
    Fn Get(const char* export_name) const {
        auto* p = ::GetProcAddress(m_module.get(), export_name);
        if (!p) throw std::runtime_error(std::string("missing export ") + export_name);
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
    }

    HMODULE handle() const noexcept { return m_module.get(); }

private:
    wincore::UniqueHModule m_module;
};

}  // namespace testsupport
