// Process handles over host child processes: waiting reaps the child, closing forgets it.
#include "process.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace winsim {
namespace {

struct ProcessObject {
    pid_t pid;
    bool ended;
};

std::mutex g_lock;
std::set<ProcessObject*> g_processes;

ProcessObject* Lookup(HANDLE h) {
    auto* object = static_cast<ProcessObject*>(h);
    return g_processes.count(object) ? object : nullptr;
}

// True once the child has ended (and has been reaped); blocks when bBlock is set.
bool Reap(ProcessObject& process, bool bBlock) {
    if (process.ended) return true;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(process.pid, &status, bBlock ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    // ECHILD: someone else reaped it; it has ended all the same.
    if (result == process.pid || (result < 0 && errno == ECHILD)) process.ended = true;
    return process.ended;
}

}  // namespace

HANDLE NewProcessHandle(pid_t pid) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto* object = new ProcessObject{pid, false};
    g_processes.insert(object);
    return object;
}

}  // namespace winsim

using winsim::ProcessObject;

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    ProcessObject* process;
    {
        std::lock_guard<std::mutex> guard(winsim::g_lock);
        process = winsim::Lookup(hHandle);
    }
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (dwMilliseconds == INFINITE) {
        winsim::Reap(*process, true);
        return WAIT_OBJECT_0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    while (!winsim::Reap(*process, false)) {
        if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WAIT_OBJECT_0;
}

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
    std::lock_guard<std::mutex> guard(winsim::g_lock);
    ProcessObject* process = winsim::Lookup(hObject);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Closing does not end the child; reap it if it has ended so that it leaves no zombie behind.
    winsim::Reap(*process, false);
    winsim::g_processes.erase(process);
    delete process;
    return TRUE;
}
