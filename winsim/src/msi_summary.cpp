// Summary information of packages and patches, read through libmsi.
#include "machine.h"
#include "msi_internal.h"

#include <gsf/gsf.h>
#include <libmsi.h>

namespace winsim::msi {
// Defined with the database calls. It opens a host file read-only through libmsi.
UINT OpenDatabase(LPCSTR path, bool patch, LibmsiDatabase** database, std::string* hostPath);
}

using namespace winsim::msi;

namespace {

// libmsi reads a summary stream that is no property set as an empty one; the Installer refuses it.
bool SummaryStreamIsPropertySet(const std::string& hostPath) {
    // libgsf reopens the package's host file separately from libmsi to inspect the raw stream.
    GsfInput* input = gsf_input_stdio_new(hostPath.c_str(), nullptr);
    if (!input) return false;
    bool ok = true;
    // The check fails only when the stream is present and does not start with the expected bytes.
    // A file that is not an OLE compound file, or has no such stream, leaves ok true.
    if (GsfInfile* storage = gsf_infile_msole_new(input, nullptr)) {
        if (GsfInput* stream = gsf_infile_child_by_name(storage, "\005SummaryInformation")) {
            guint8 order[2] = {0, 0};
            // A property set starts with the byte-order value 0xFFFE, stored little-endian as FE
            // FF.
            ok = gsf_input_read(stream, sizeof order, order) && order[0] == 0xFE && order[1] == 0xFF;
            g_object_unref(stream);
        }
        g_object_unref(storage);
    }
    g_object_unref(input);
    return ok;
}

}  // namespace

extern "C" UINT WINAPI MsiGetSummaryInformationA(MSIHANDLE hDatabase, LPCSTR szDatabasePath, UINT uiUpdateCount,
                                                 MSIHANDLE* phSummaryInfo) {
    (void)uiUpdateCount;  // nothing is ever written back, so no update count is needed
    winsim::TraceCall("MsiGetSummaryInformationA", szDatabasePath ? szDatabasePath : "");
    if (!phSummaryInfo) return ERROR_INVALID_PARAMETER;
    LibmsiDatabase* database = nullptr;
    std::string host;
    if (hDatabase != 0) {
        // The host path comes from the database handle, so the raw stream check reads the same
        // file.
        GObject* object = Lookup(hDatabase, Kind::Database, &host);
        if (!object) return ERROR_INVALID_HANDLE;
        // A reference is taken here, so both branches hold exactly one reference, which is dropped
        // on every exit below.
        database = LIBMSI_DATABASE(g_object_ref(object));
    } else {
        if (!szDatabasePath) return ERROR_INVALID_PARAMETER;
        // Any failure to open a path is reported as ERROR_INSTALL_PACKAGE_INVALID, not as the
        // specific open error.
        if (OpenDatabase(szDatabasePath, false, &database, &host) != ERROR_SUCCESS)
            return ERROR_INSTALL_PACKAGE_INVALID;
    }
    if (!SummaryStreamIsPropertySet(host)) {
        g_object_unref(database);
        return ERROR_INSTALL_PACKAGE_INVALID;
    }
    GError* error = nullptr;
    // The update count of 0 matches read-only use.
    LibmsiSummaryInfo* summary = libmsi_summary_info_new(database, 0, &error);
    if (!summary) {
        g_object_unref(database);
        return ErrorFrom(error, ERROR_FUNCTION_FAILED);
    }
    *phSummaryInfo = NewHandle(Kind::SummaryInfo, G_OBJECT(summary), G_OBJECT(database), host);
    g_object_unref(database);
    return ERROR_SUCCESS;
}

extern "C" UINT WINAPI MsiSummaryInfoGetPropertyA(MSIHANDLE hSummaryInfo, UINT uiProperty, UINT* puiDataType,
                                                  INT* piValue, FILETIME* pftValue, LPSTR szValueBuf,
                                                  LPDWORD pcchValueBuf) {
    GObject* object = Lookup(hSummaryInfo, Kind::SummaryInfo);
    if (!object) return ERROR_INVALID_HANDLE;
    LibmsiSummaryInfo* summary = LIBMSI_SUMMARY_INFO(object);
    LibmsiProperty property = static_cast<LibmsiProperty>(uiProperty);
    GError* error = nullptr;
    LibmsiPropertyType type = libmsi_summary_info_get_property_type(summary, property, &error);
    // A property that libmsi cannot type is mapped through its GError, with ERROR_UNKNOWN_PROPERTY
    // as the default.
    if (error) return ErrorFrom(error, ERROR_UNKNOWN_PROPERTY);

    UINT dataType = VT_EMPTY;
    UINT result = ERROR_SUCCESS;
    switch (type) {
    case LIBMSI_PROPERTY_TYPE_INT:
        // The code page is the one two-byte number of the set.
        dataType = uiProperty == PID_CODEPAGE ? VT_I2 : VT_I4;
        // Null output pointers are skipped, but the data type is still reported.
        if (piValue) *piValue = libmsi_summary_info_get_int(summary, property, nullptr);
        break;
    case LIBMSI_PROPERTY_TYPE_FILETIME:
        dataType = VT_FILETIME;
        if (pftValue) {
            guint64 time = libmsi_summary_info_get_filetime(summary, property, nullptr);
            // The 64-bit value is split into the two 32-bit halves of FILETIME.
            pftValue->dwLowDateTime = static_cast<DWORD>(time);
            pftValue->dwHighDateTime = static_cast<DWORD>(time >> 32);
        }
        break;
    case LIBMSI_PROPERTY_TYPE_STRING: {
        dataType = VT_LPSTR;
        const gchar* text = libmsi_summary_info_get_string(summary, property, nullptr);
        // A null string reads as empty. Only this case can return ERROR_MORE_DATA, through
        // CopyOut.
        result = CopyOut(winsim::Utf8ToAnsi(text ? text : ""), szValueBuf, pcchValueBuf);
        break;
    }
    // Any other type reports VT_EMPTY and ERROR_SUCCESS.
    default:
        break;
    }
    if (puiDataType) *puiDataType = dataType;
    return result;
}
