/* Starting Update.exe as a client does: elevated through ShellExecuteExW "runas" with the
 * JSON job as its whole command line, then waiting for it and reading its exit code.
 * Update.exe is taken from this program's folder; the job from the environment variable
 * TORVIA_UPDATE_JOB when set (a real client builds it from its own settings). */
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>
#include <string.h>

static const wchar_t kDefaultJob[] =
    L"{\"url\":\"vela/client/vela.exe\",\"host\":\"update.torvia.com\",\"version\":\"2.0.1\",\"isUpdate\":true}";

int main(void) {
    wchar_t updater[MAX_PATH], job[1024];
    SHELLEXECUTEINFOW info;
    DWORD n = GetModuleFileNameW(NULL, updater, MAX_PATH), exitCode = 0;
    if (n == 0 || n >= MAX_PATH - 16) return 1;
    while (n > 0 && updater[n - 1] != L'\\') --n;
    memcpy(updater + n, L"Update.exe", sizeof(L"Update.exe"));
    n = GetEnvironmentVariableW(L"TORVIA_UPDATE_JOB", job, sizeof job / sizeof job[0]);
    if (n == 0 || n >= sizeof job / sizeof job[0]) memcpy(job, kDefaultJob, sizeof kDefaultJob);

    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas"; /* its manifest requires elevation: CreateProcess gives 740 */
    info.lpFile = updater;
    info.lpParameters = job; /* the raw JSON text: no quoting of its own */
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        DWORD error = GetLastError();
        if (error == ERROR_CANCELLED)
            printf("start_update: the user refused the elevation prompt; the updater did not run\n");
        else
            printf("start_update: Update.exe could not be started: %lu\n", error);
        return 1;
    }
    /* A real client would close itself here so that the installer can replace its files. */
    WaitForSingleObject(info.hProcess, INFINITE);
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    /* The exit codes are tabled in docs/Update.md: 0 only when the installation succeeded. */
    if (exitCode == 0)
        printf("start_update: exit code 0: installed, the client started again\n");
    else
        printf("start_update: not updated: exit code %lu\n", exitCode);
    return (int)exitCode;
}
