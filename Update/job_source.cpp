// The update job from the command line or the registry.

#include "job_source.h"

#include <windows.h>

#include "appframe/app.h"
#include "exit_code.h"
#include "failure_text.h"
#include "host_policy.h"
#include "install_location.h"
#include "message_box.h"
#include "wincore/text.h"

namespace update {

namespace {

void ReadCommandLineJob(const std::wstring& commandLine, UpdateJob& job) {
    JobJson json;
    if (!ReadJobJson(wincore::WideToUtf8(commandLine), json)) {
        const DWORD error = ::GetLastError();
        RecordFailure(ExitCode::Refused);
        ShowMessage(L"cmdLine parse failed (0x%.8X)\n", error);
        return;
    }
    job.urlPath = wincore::Utf8ToWide(json.url);
    job.host = wincore::Utf8ToWide(json.host);
    if (!IsHostAllowedByBuild(job.host)) {
        RecordFailure(ExitCode::Refused);
        ShowMessage(L"Update host not allowed: %ls", job.host.c_str());
        job.host.clear();
        return;
    }
    job.version = wincore::Utf8ToWide(json.version);
    job.clientDirectory = wincore::Utf8ToWide(json.pwd);
    job.md5 = wincore::Utf8ToWide(json.md5);
    job.isUpdate = json.isUpdate;
}

// The message of an uninstall entry that cannot be used; empty for none.
std::wstring LookupMessage(InstallLocationLookup lookup, const std::wstring& location, const std::wstring& link) {
    switch (lookup) {
    case InstallLocationLookup::Found:
    case InstallLocationLookup::Missing: return {};  // not installed: no message
    case InstallLocationLookup::NotQualified: return InvalidInstallLocationText(location);
    case InstallLocationLookup::Linked: return LinkedInstallLocationText(link);
    case InstallLocationLookup::AccessDenied: return L"请使用管理员身份运行";
    case InstallLocationLookup::OpenFailed: return L"注册表读取错误1";
    case InstallLocationLookup::LocationUnreadable: return L"注册表读取错误3";
    case InstallLocationLookup::VersionUnreadable: return L"注册表读取错误4";
    }
    return {};
}

// The installed client (32-bit registry view, then 64-bit view): found, it is updated.
void ReadInstalledClientJob(UpdateJob& job) {
    std::wstring location, link;
    const InstallLocationLookup lookup = LookUpInstallLocation(location, &link);
    if (lookup == InstallLocationLookup::Found) {
        job.installLocation = location;
        job.isUpdate = true;
    } else if (const std::wstring text = LookupMessage(lookup, location, link); !text.empty()) {
        RecordFailure(ExitCode::Refused);  // an entry that names no usable job
        ShowMessage(L"%ls", text.c_str());
    }
}

}  // namespace

UpdateJob ReadUpdateJob(const std::wstring& commandLine) {
    UpdateJob job;
    job.host = settings::kDefaultUpdateHost;
    if (commandLine.empty() || commandLine.find(appframe::kRestartSwitch) != std::wstring::npos)
        ReadInstalledClientJob(job);
    else
        ReadCommandLineJob(commandLine, job);
    return job;
}

}  // namespace update
