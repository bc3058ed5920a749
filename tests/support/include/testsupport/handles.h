#pragma once

namespace testsupport {

// Handles this process holds, counted in the system's handle table. (Wine's
// GetProcessHandleCount always gives 0, so leak checks count here.) -1 on failure.
long OwnHandleCount();

}  // namespace testsupport
