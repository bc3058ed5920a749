// The update job from the command line or the registry.

#include "job_source.h"

#include <windows.h>

#include "appframe/app.h"
#include "host_policy.h"
#include "install_location.h"
#include "message_box.h"
#include "wincore/text.h"

namespace update {

namespace {

void ReadCommandLineJob(const std::wstring& commandLine, UpdateJob& job) {
    JobJson json;
    if (!ReadJobJson(wincore::WideToUtf8(commandLine), json)) {
        ShowMessage(L"cmdLine parse failed (0x%.8X)\n", ::GetLastError());
        return;
    }
    job.urlPath = wincore::Utf8ToWide(json.url);
    job.host = wincore::Utf8ToWide(json.host);
    if (!IsHostAllowedByBuild(job.host)) {
        ShowMessage(L"Update host not allowed: %ls", job.host.c_str());
        job.host.clear();
        return;
    }
    job.version = wincore::Utf8ToWide(json.version);
    job.clientDirectory = wincore::Utf8ToWide(json.pwd);
    job.md5 = wincore::Utf8ToWide(json.md5);
    job.isUpdate = json.isUpdate;
}

// The installed client (32-bit registry view, then 64-bit view): found, it is updated.
void ReadInstalledClientJob(UpdateJob& job) {
    std::wstring location;
    switch (LookUpInstallLocation(location)) {
    case InstallLocationLookup::Found:
        job.installLocation = location;
        job.isUpdate = true;
        break;
    case InstallLocationLookup::Missing: break;  // not installed: no message
    case InstallLocationLookup::AccessDenied: ShowMessage(L"%ls", L"请使用管理员身份运行"); break;
    case InstallLocationLookup::OpenFailed: ShowMessage(L"%ls", L"注册表读取错误1"); break;
    case InstallLocationLookup::LocationUnreadable: ShowMessage(L"%ls", L"注册表读取错误3"); break;
    case InstallLocationLookup::VersionUnreadable: ShowMessage(L"%ls", L"注册表读取错误4"); break;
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
