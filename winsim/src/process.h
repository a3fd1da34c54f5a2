// Process handles: what ShellExecuteExA hands back for a started child.
#pragma once

#include <sys/types.h>

#include <winsim/win32.h>

namespace winsim {

// A new handle on the host child pid; WaitForSingleObject waits for it, CloseHandle releases it.
HANDLE NewProcessHandle(pid_t pid);

}  // namespace winsim
