#pragma once
// Where the update job comes from: the JSON job on the command line (an update the
// client asked for), or, with no command line or after a restart by the restart
// manager, the installed client's uninstall entry (an automatic update). Whatever is
// wrong with either is shown here; the job then keeps its defaults.

#include <string>

#include "update_job.h"

namespace update {

// The job of `commandLine` (the program's own, without the program name).
UpdateJob ReadUpdateJob(const std::wstring& commandLine);

}  // namespace update
