#pragma once
// How a run of the updater ended: its exit code. A caller that waits for the program
// reads it; docs/Update.md has the table. 0 means one thing only: the job's installation
// ran and succeeded.

namespace update {

enum class ExitCode : unsigned {
    Installed = 0,         // the installer ran and succeeded, and the client was started
    Closed = 1,            // the user closed the window before the installation ended, nothing having failed
    Refused = 2,           // the job, its host, a redirect, the install directory or the recorded location refused
    DownloadFailed = 3,    // the installer could not be downloaded (its folder, the connection, the transfer)
    ProofFailed = 4,       // the downloaded file is not the expected publisher's installer (signature, digest, place)
    InstallerFailed = 5,   // the installer could not be started, or it ended with a code other than 0
    ClientNotStarted = 6,  // the installation succeeded, the client could not be started for the user
    NoProtectedCopy = 7,   // the program could not be run from storage only administrators can write
};

// The code the run ends with when the window is closed: Closed until a failure has been
// recorded, then the failure's. Each failure of the run records its code (the last one
// recorded counts); safe from any thread.
void RecordFailure(ExitCode code);
ExitCode OutcomeOnClose();

}  // namespace update
