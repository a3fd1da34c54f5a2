// Installer handles: small numbers standing for libmsi objects, as MSIHANDLE is on Windows.
#include "msi_internal.h"

#include <libmsi.h>

#include <map>
#include <mutex>

namespace winsim::msi {
namespace {

// One live handle: what kind of object it holds, the references it owns and the host path it
// keeps.
struct Entry {
    Kind kind;
    GObject* object;
    // This is a reference NewHandle takes for itself. It is released on close after the object, so
    // a summary goes before the database it reads.
    GObject* keepAlive;
    std::string hostPath;
};

// g_lock guards both g_handles and g_next.
std::mutex g_lock;
std::map<MSIHANDLE, Entry> g_handles;
// Numbering starts at 1, so 0 is never a live handle. MsiCloseHandle treats 0 as nothing to close.
MSIHANDLE g_next = 1;

}  // namespace

MSIHANDLE NewHandle(Kind kind, GObject* object, GObject* keepAlive, const std::string& hostPath) {
    std::lock_guard<std::mutex> guard(g_lock);
    // The caller's reference to object passes to the handle, but keepAlive gets a reference of its
    // own. A caller that passed keepAlive still holds and must drop its own reference, as
    // MsiGetSummaryInformationA does.
    if (keepAlive) g_object_ref(keepAlive);
    MSIHANDLE handle = g_next++;
    g_handles[handle] = Entry{kind, object, keepAlive, hostPath};
    return handle;
}

GObject* Lookup(MSIHANDLE handle, Kind kind, std::string* hostPath) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_handles.find(handle);
    // A live handle of another kind is treated like an unknown one, so a view handle passed as a
    // database gives nullptr.
    if (it == g_handles.end() || it->second.kind != kind) return nullptr;
    if (hostPath) *hostPath = it->second.hostPath;
    // No reference is added. The object stays valid only while its handle is open.
    return it->second.object;
}

bool CloseHandle(MSIHANDLE handle) {
    Entry entry;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_handles.find(handle);
        if (it == g_handles.end()) return false;
        // The entry is copied and erased under the lock, and the unrefs run after the lock is
        // released, so the table stays locked only for the map update.
        entry = it->second;
        g_handles.erase(it);
    }
    g_object_unref(entry.object);
    if (entry.keepAlive) g_object_unref(entry.keepAlive);
    return true;
}

UINT CopyOut(const std::string& value, LPSTR buffer, LPDWORD length) {
    if (!buffer) {
        // With no buffer, only the length is reported, whatever *length held before.
        if (length) *length = static_cast<DWORD>(value.size());
        return ERROR_SUCCESS;
    }
    if (!length) return ERROR_INVALID_PARAMETER;
    // The zero needs a slot. For "abc", *length 3 gives ERROR_MORE_DATA with 3, and *length 4
    // copies "abc\0" and sets 3.
    if (value.size() >= *length) {
        *length = static_cast<DWORD>(value.size());
        return ERROR_MORE_DATA;
    }
    value.copy(buffer, value.size());
    buffer[value.size()] = '\0';
    *length = static_cast<DWORD>(value.size());
    return ERROR_SUCCESS;
}

void QuietLibmsi() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Installs a handler that does nothing, for warnings and criticals in the default (null)
        // log domain, once per process.
        g_log_set_handler(nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

UINT ErrorFrom(GError* error, UINT fallback) {
    if (!error) return fallback;
    UINT code = fallback;
    // An error from another domain keeps the fallback code but is still freed below.
    if (error->domain == LIBMSI_RESULT_ERROR) {
        switch (error->code) {
        case LIBMSI_RESULT_ACCESS_DENIED: code = ERROR_ACCESS_DENIED; break;
        case LIBMSI_RESULT_INVALID_HANDLE: code = ERROR_INVALID_HANDLE; break;
        case LIBMSI_RESULT_NOT_ENOUGH_MEMORY:
        case LIBMSI_RESULT_OUTOFMEMORY: code = ERROR_NOT_ENOUGH_MEMORY; break;
        case LIBMSI_RESULT_INVALID_PARAMETER: code = ERROR_INVALID_PARAMETER; break;
        case LIBMSI_RESULT_OPEN_FAILED: code = ERROR_OPEN_FAILED; break;
        case LIBMSI_RESULT_MORE_DATA: code = ERROR_MORE_DATA; break;
        case LIBMSI_RESULT_NOT_FOUND: code = ERROR_NOT_FOUND; break;
        case LIBMSI_RESULT_UNKNOWN_PROPERTY: code = ERROR_UNKNOWN_PROPERTY; break;
        case LIBMSI_RESULT_BAD_QUERY_SYNTAX: code = ERROR_BAD_QUERY_SYNTAX; break;
        case LIBMSI_RESULT_FUNCTION_FAILED: code = ERROR_FUNCTION_FAILED; break;
        case LIBMSI_RESULT_INVALID_TABLE: code = ERROR_INVALID_TABLE; break;
        case LIBMSI_RESULT_DATATYPE_MISMATCH:
        case LIBMSI_RESULT_INVALID_DATATYPE: code = ERROR_DATATYPE_MISMATCH; break;
        // A libmsi code not listed here keeps the fallback.
        default: break;
        }
    }
    g_error_free(error);
    return code;
}

}  // namespace winsim::msi

extern "C" UINT WINAPI MsiCloseHandle(MSIHANDLE hAny) {
    // Closing handle 0 succeeds and does nothing.
    if (hAny == 0) return ERROR_SUCCESS;
    return winsim::msi::CloseHandle(hAny) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
