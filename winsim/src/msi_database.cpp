// Installer databases, views and records, read from real package files through libmsi.
#include "machine.h"
#include "msi_internal.h"

#include <libmsi.h>

#include <cstdint>

using namespace winsim::msi;

namespace {

// The read-only persist modes; winsim never writes a package.
const std::uintptr_t kReadOnly = 0;
// MsiOpenDatabaseA compares the numeric value of the szPersist pointer with kReadOnly and
// kPatchFile. Any other value, including the string form of a persist mode, gives
// ERROR_INVALID_PARAMETER.
const std::uintptr_t kPatchFile = MSIDBOPEN_PATCHFILE;

}  // namespace

namespace winsim::msi {

// Opens a database read-only; the patch flag makes libmsi refuse anything but the patch class.
UINT OpenDatabase(LPCSTR path, bool patch, LibmsiDatabase** database, std::string* hostPath) {
    // HostPath returns an empty string for a path it cannot map to the host, such as a drive other
    // than C: or Z:, a missing colon or a component with a forbidden character. That is the only
    // parameter error here.
    std::string host = HostPath(path);
    if (host.empty()) return ERROR_INVALID_PARAMETER;
    // Runs before libmsi first reads a file, so its warnings about an unreadable package stay off
    // stderr. Later calls do nothing because of call_once.
    QuietLibmsi();
    GError* error = nullptr;
    guint flags = LIBMSI_DB_FLAGS_READONLY | (patch ? LIBMSI_DB_FLAGS_PATCH : 0);
    *database = libmsi_database_new(host.c_str(), flags, nullptr, &error);
    // ErrorFrom maps and frees libmsi's GError. A failure that left no GError is reported as
    // ERROR_OPEN_FAILED.
    if (!*database) return ErrorFrom(error, ERROR_OPEN_FAILED);
    // hostPath is written only on success, so a failed open leaves the caller's string as it was.
    if (hostPath) *hostPath = host;
    return ERROR_SUCCESS;
}

}  // namespace winsim::msi

extern "C" UINT WINAPI MsiOpenDatabaseA(LPCSTR szDatabasePath, LPCSTR szPersist, MSIHANDLE* phDatabase) {
    winsim::TraceCall("MsiOpenDatabaseA", szDatabasePath ? szDatabasePath : "");
    if (!szDatabasePath || !phDatabase) return ERROR_INVALID_PARAMETER;
    // The Win32 persist modes are small integers passed in the pointer argument, so the pointer's
    // value is compared as a number.
    std::uintptr_t mode = reinterpret_cast<std::uintptr_t>(szPersist);
    if (mode != kReadOnly && mode != kPatchFile) return ERROR_INVALID_PARAMETER;
    LibmsiDatabase* database = nullptr;
    std::string host;
    UINT result = OpenDatabase(szDatabasePath, mode == kPatchFile, &database, &host);
    if (result != ERROR_SUCCESS) return result;
    *phDatabase = NewHandle(Kind::Database, G_OBJECT(database), nullptr, host);
    return ERROR_SUCCESS;
}

extern "C" UINT WINAPI MsiDatabaseOpenViewA(MSIHANDLE hDatabase, LPCSTR szQuery, MSIHANDLE* phView) {
    if (!szQuery || !phView) return ERROR_INVALID_PARAMETER;
    GObject* database = Lookup(hDatabase, Kind::Database);
    if (!database) return ERROR_INVALID_HANDLE;
    GError* error = nullptr;
    LibmsiQuery* query =
        libmsi_query_new(LIBMSI_DATABASE(database), winsim::AnsiToUtf8(szQuery).c_str(), &error);
    if (!query) return ErrorFrom(error, ERROR_BAD_QUERY_SYNTAX);
    *phView = NewHandle(Kind::View, G_OBJECT(query), database);
    return ERROR_SUCCESS;
}

extern "C" UINT WINAPI MsiViewExecute(MSIHANDLE hView, MSIHANDLE hRecord) {
    GObject* query = Lookup(hView, Kind::View);
    if (!query) return ERROR_INVALID_HANDLE;
    GObject* params = nullptr;
    // hRecord 0 means no parameters. A nonzero value must name a live record; a stale or
    // wrong-kind handle is refused instead of running the query without parameters.
    if (hRecord != 0 && !(params = Lookup(hRecord, Kind::Record))) return ERROR_INVALID_HANDLE;
    GError* error = nullptr;
    if (!libmsi_query_execute(LIBMSI_QUERY(query), params ? LIBMSI_RECORD(params) : nullptr, &error))
        return ErrorFrom(error, ERROR_FUNCTION_FAILED);
    return ERROR_SUCCESS;
}

extern "C" UINT WINAPI MsiViewFetch(MSIHANDLE hView, MSIHANDLE* phRecord) {
    if (!phRecord) return ERROR_INVALID_PARAMETER;
    GObject* query = Lookup(hView, Kind::View);
    if (!query) return ERROR_INVALID_HANDLE;
    GError* error = nullptr;
    LibmsiRecord* record = libmsi_query_fetch(LIBMSI_QUERY(query), &error);
    // When libmsi returns no record and sets no GError, the result is ERROR_NO_MORE_ITEMS, which
    // ends a caller's fetch loop. A real GError is mapped through its code.
    if (!record) return ErrorFrom(error, ERROR_NO_MORE_ITEMS);
    *phRecord = NewHandle(Kind::Record, G_OBJECT(record));
    return ERROR_SUCCESS;
}

extern "C" UINT WINAPI MsiRecordGetStringA(MSIHANDLE hRecord, UINT iField, LPSTR szValueBuf,
                                           LPDWORD pcchValueBuf) {
    GObject* record = Lookup(hRecord, Kind::Record);
    if (!record) return ERROR_INVALID_HANDLE;
    if (szValueBuf && !pcchValueBuf) return ERROR_INVALID_PARAMETER;
    // Test-only: answers the real Installer may give a call without a buffer, whatever the field holds.
    if (!szValueBuf && pcchValueBuf) {
        // success0 is checked first, so when both test switches are on, the call reports
        // ERROR_SUCCESS with length 0.
        const bool success0 = winsim::CallFails("MsiRecordGetStringA.success0");
        if (success0 || winsim::CallFails("MsiRecordGetStringA.moredata0")) {
            *pcchValueBuf = 0;
            return success0 ? ERROR_SUCCESS : ERROR_MORE_DATA;
        }
    }
    // A null field, or one past the last, reads as the empty string.
    std::string value;
    // Field indexes from 0 through the field count are read. With a count of 3, fields 0 to 3 are
    // read and field 4 gives the empty string.
    if (iField <= libmsi_record_get_field_count(LIBMSI_RECORD(record))) {
        gchar* text = libmsi_record_get_string(LIBMSI_RECORD(record), iField);
        if (text) value = winsim::Utf8ToAnsi(text);
        // g_free(nullptr) does nothing in GLib, so a null text needs no check.
        g_free(text);
    }
    return CopyOut(value, szValueBuf, pcchValueBuf);
}
