#pragma once
// Where the downloaded installer lives from its first byte until it has run: a folder of
// its own under the machine's program-data folder, new for each run, named at random,
// whose access list (protected: nothing inherited) lets only SYSTEM and Administrators
// in. The installer file in it is created new and never let go of: first open for the
// download (nobody else may write it), then held read-only with reading shared and
// nothing else, so CreateProcess can map it while nobody can write, delete or rename it.
// The proofs read through the held handle; the file is deleted through it too.

#include <string>

#include <windows.h>

#include "wincore/unique_resource.h"

namespace update {

class InstallerStore {
public:
    InstallerStore() = default;
    // Lets go of what is held; whatever is on disk stays.
    ~InstallerStore() = default;
    InstallerStore(const InstallerStore&) = delete;
    InstallerStore& operator=(const InstallerStore&) = delete;

    // Creates the run's folder and holds it open (it cannot be renamed or removed while
    // held). 0, or the system error code of the step that failed (finding the
    // program-data folder, making the name, creating or opening the folder).
    DWORD CreateFolder();
    // Creates the installer "VELA_<pid>_<tick>.exe" in the folder (it must not exist),
    // open for reading and writing, reading shared: the handle the download writes
    // through. Until HoldForStart it is marked for deletion, so a download the program
    // does not finish (the window closed, the process ended) leaves no partial file.
    // Null on failure (the thread's last error says why).
    HANDLE CreateInstallerFile();
    // The same for a file of another name (the program's own copy, protected_storage.h).
    HANDLE CreateFileNamed(const std::wstring& name);

    // The installer file's handle (the one the proofs read), its path, and its folder.
    HANDLE file() const { return m_file.get(); }
    const std::wstring& path() const { return m_path; }
    const std::wstring& folder() const { return m_folderPath; }

    // Creates "temp" in the folder, with the folder's access list: the installer's TEMP
    // and TMP. 0, or the system error code.
    DWORD CreateTempFolder();
    const std::wstring& tempFolder() const { return m_tempPath; }
    // Removes it with whatever the installer left in it.
    void RemoveTempFolder();

    // Keeps the file (its mark for deletion taken back), then gives up write access
    // without ever letting go of it: reopened for reading
    // (writing still shared, as the writer is open), the writer closed, then reopened
    // for reading and deleting with only reading shared. False when another holder is
    // in the way of the last step (a handle or a mapped view that can write): the file
    // may have changed after the proofs, so it must not run.
    bool HoldForStart();
    // True when the held file is where it was created: no link or junction in its path
    // leads somewhere else (its final path is the one it was created at).
    bool AtItsPlace() const;

    // Deletes the file through its handle, then lets go of the folder and removes it.
    void Discard();
    // Lets go of both; the file and its folder stay. With `installed`, the folder is
    // marked as the one of a successful installation (RemoveEarlierRuns keeps the last).
    void Release(bool installed = false);

    // Removes the folders earlier runs left in the program-data folder: only folders of
    // this store's kind (its name, no link, nobody but administrators able to change
    // them), and of those all but the last one marked as a successful installation's.
    // Folders another run still holds are left alone.
    static void RemoveEarlierRuns();

private:
    wincore::UniqueHandle m_folder;
    wincore::UniqueHandle m_file;
    std::wstring m_folderPath;
    std::wstring m_path;
    std::wstring m_tempPath;
};

}  // namespace update
