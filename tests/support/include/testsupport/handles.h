#pragma once

namespace testsupport {

// Handles this process holds: GetProcessHandleCount where it counts (Windows), else the
// handle values this process can query (Wine). Never below 0.
long OwnHandleCount();

}  // namespace testsupport
