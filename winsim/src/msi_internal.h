// winsim internals shared by the Windows Installer calls: the handle table over libmsi objects,
// the documented buffer protocol, and GUID texts in the Installer's packed registry form.
#pragma once

#include <winsim/win32.h>

#include <string>

typedef struct _GError GError;
typedef struct _GObject GObject;

namespace winsim::msi {

enum class Kind { Database, View, Record, SummaryInfo };

// A handle owns one reference to its object and, when given, one to a second object it needs
// alive (a summary's database). The host path is kept for databases and summaries.
MSIHANDLE NewHandle(Kind kind, GObject* object, GObject* keepAlive = nullptr, const std::string& hostPath = {});
// The object behind a live handle of that kind, else nullptr.
GObject* Lookup(MSIHANDLE handle, Kind kind, std::string* hostPath = nullptr);
bool CloseHandle(MSIHANDLE handle);

// Value out through the documented (buffer, length in characters) pair. No buffer: the length
// and ERROR_SUCCESS. Too small: ERROR_MORE_DATA with the length needed (without the zero), the
// buffer left as it was. A buffer without a length is ERROR_INVALID_PARAMETER.
UINT CopyOut(const std::string& value, LPSTR buffer, LPDWORD length);

// libmsi reports an unreadable file on stderr as well; the error code is what a caller sees.
void QuietLibmsi();

// A libmsi error as a Win32 error code; frees it. No error (libmsi logs some failures only)
// gives the fallback.
UINT ErrorFrom(GError* error, UINT fallback);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to its packed 32-character form; empty when the text
// is no braced GUID.
std::string PackGuid(const char* braced);
// The packed form back to the braced text; empty when it is not 32 hexadecimal digits.
std::string UnpackGuid(const std::string& packed);

}  // namespace winsim::msi
