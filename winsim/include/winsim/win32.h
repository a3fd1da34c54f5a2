// winsim: the Win32 names the program calls, declared for a Linux host.
// Types keep their Windows sizes (DWORD and LONG are 32-bit). Each call is implemented
// from its public documentation over a simulated machine (see winsim/README.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <clocale>
#include <ctime>
#include <locale.h>
#include <time.h>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// unsigned int rather than unsigned long, because long is 64-bit on a Linux host and DWORD must
// stay 32-bit.
typedef unsigned int DWORD;
// int for the same reason, so LONG and everything built on it (HRESULT, LSTATUS) stays 32-bit.
typedef int LONG;
typedef unsigned int ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef long long LONGLONG;
// The _PTR types follow pointer width, so they can carry a handle or pointer as a number.
typedef std::uintptr_t ULONG_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t DWORD_PTR;
// Signed, so failure codes with the high bit set, such as E_FAIL, compare as negative values.
typedef LONG HRESULT;
typedef LONG LSTATUS;
typedef WORD ATOM;
typedef DWORD REGSAM;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* PLONG;
typedef INT* LPINT;
typedef void* HANDLE;
// A plain number rather than a pointer: MSI handles are passed and compared as integers.
typedef unsigned int MSIHANDLE;

// Each handle kind points to its own incomplete struct, so passing an HKEY where an HWND is
// expected fails to compile.
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HICON__;
typedef HICON__* HICON;
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;

#ifndef TRUE
// Guarded so that a definition from another header is kept rather than redefined.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// Counts the terminating null, so a buffer of MAX_PATH holds 259 characters of path.
#define MAX_PATH 260
// Also the bit pattern of WAIT_FAILED; the two are told apart by where they appear, a timeout
// argument versus a wait result.
#define INFINITE 0xFFFFFFFFu
// All bits set, so it differs from nullptr, which some calls return on failure instead.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Error codes (winerror.h values).
#define ERROR_SUCCESS 0L
// Positive Win32 error codes returned by the registry and MSI calls and kept for GetLastError.
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_OPEN_FAILED 110L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_NOT_FOUND 1168L
#define ERROR_INSTALL_USEREXIT 1602L
#define ERROR_INSTALL_FAILURE 1603L
#define ERROR_UNKNOWN_PRODUCT 1605L
#define ERROR_UNKNOWN_FEATURE 1606L
#define ERROR_UNKNOWN_COMPONENT 1607L
#define ERROR_UNKNOWN_PROPERTY 1608L
#define ERROR_INVALID_HANDLE_STATE 1609L
#define ERROR_BAD_CONFIGURATION 1610L
#define ERROR_INSTALL_SOURCE_ABSENT 1612L
#define ERROR_BAD_QUERY_SYNTAX 1615L
#define ERROR_INSTALL_PACKAGE_INVALID 1620L
#define ERROR_FUNCTION_FAILED 1627L
#define ERROR_INVALID_TABLE 1628L
#define ERROR_DATATYPE_MISMATCH 1629L
#define ERROR_CREATE_FAILED 1631L
#define ERROR_PATCH_PACKAGE_OPEN_FAILED 1635L
#define ERROR_PATCH_PACKAGE_INVALID 1636L
#define ERROR_UNKNOWN_PATCH 1647L

#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
// 0x80004005 does not fit a positive 32-bit int, so the cast yields a negative HRESULT; the high
// bit marks failure.
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))

// Registry.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
// The predefined roots are fixed values from 0x80000000 up, never addresses of opened keys.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u
#define SYNCHRONIZE 0x00100000u
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
// READ_CONTROL 0x20000 plus query 0x1, enumerate 0x8 and notify 0x10 gives 0x20019; KEY_WRITE is
// 0x20000 plus set 0x2 and create 0x4.
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE 0x20019u
// The four standard rights 0xF0000 plus all six key rights 0x3F; SYNCHRONIZE is not included.
#define KEY_ALL_ACCESS 0xF003Fu

// Value types as returned through lpType; only these are declared, none between 7 and 11.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Message boxes.
#define MB_OK 0x00000000u
// The low nibble picks the buttons, the next the icon, the next the default button;
// MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 is 0x124, and 0x124 & MB_TYPEMASK gives 4.
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
// Button numbers a message box returns, and what TerminalAnswer gives back for a line it accepts.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Files.
#define FILE_ATTRIBUTE_READONLY 0x00000001u
// Single bits, combined with | in dwFileAttributes.
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

// A 64-bit time held as two 32-bit halves, the low half first.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// Fields in Windows order and sizes; the name buffers are fixed arrays, cFileName MAX_PATH bytes.
typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// Processes and the shell.
#define WAIT_OBJECT_0 0x00000000u
// WaitForSingleObject results: signalled, timed out, or failed on a bad or closed handle.
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define SW_HIDE 0
// SW_SHOWNORMAL and SW_NORMAL are the same value; main passes SW_SHOWDEFAULT to WinMain.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define SEE_MASK_DEFAULT 0x00000000u
// Without this flag the request gets no process handle and hProcess comes back null.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#define SEE_MASK_NO_CONSOLE 0x00008000u
// ShellExecuteExA's codes in hInstApp; any value of 32 or less is an error, above 32 success.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#define CSIDL_WINDOWS 0x0024
// Folder ids for SHGetFolderPathA, which may also carry flags in higher bits such as 0x8000.
#define CSIDL_SYSTEM 0x0025
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// cbSize must be set to sizeof of this struct; on return hInstApp holds success or an SE_ERR code,
// and hProcess a handle only when SEE_MASK_NOCLOSEPROCESS was asked for and a process was started.
typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

// Windows Installer.
#define MSIDBOPEN_READONLY (static_cast<LPCSTR>(nullptr))
// MSIDBOPEN_READONLY is a null pointer so it fits the LPCSTR szPersist of MsiOpenDatabaseA as it
// is; these other modes are plain integers.
#define MSIDBOPEN_TRANSACT 1
#define MSIDBOPEN_DIRECT 2
#define MSIDBOPEN_CREATE 3
#define MSIDBOPEN_CREATEDIRECT 4
#define MSIDBOPEN_PATCHFILE 32
// Attribute names for MsiGetProductInfoA.
#define INSTALLPROPERTY_LOCALPACKAGE "LocalPackage"
#define INSTALLPROPERTY_VERSIONSTRING "VersionString"
#define INSTALLPROPERTY_PACKAGECODE "PackageCode"

// Summary-information property ids for MsiSummaryInfoGetPropertyA.
#define PID_DICTIONARY 0
#define PID_CODEPAGE 1
#define PID_TITLE 2
#define PID_SUBJECT 3
#define PID_AUTHOR 4
#define PID_KEYWORDS 5
#define PID_COMMENTS 6
#define PID_TEMPLATE 7
#define PID_LASTAUTHOR 8
#define PID_REVNUMBER 9
#define PID_EDITTIME 10
#define PID_LASTPRINTED 11
#define PID_CREATE_DTM 12
#define PID_LASTSAVE_DTM 13
#define PID_PAGECOUNT 14
#define PID_WORDCOUNT 15
#define PID_CHARCOUNT 16
#define PID_THUMBNAIL 17
#define PID_APPNAME 18
#define PID_SECURITY 19

// Data types that MsiSummaryInfoGetPropertyA reports through puiDataType, telling which of its
// outputs holds the value.
#define VT_EMPTY 0
#define VT_NULL 1
#define VT_I2 2
#define VT_I4 3
#define VT_LPSTR 30
#define VT_FILETIME 64

extern "C" {

// kernel32
ATOM WINAPI GlobalFindAtomA(LPCSTR lpString);
// Declared inside extern "C" so the names link unmangled.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// Returns the line main handed over with SetCommandLine, program name first.
LPSTR WINAPI GetCommandLineA(void);
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
DWORD WINAPI GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer);
UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName);
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
int WINAPI lstrlenA(LPCSTR lpString);
// Per-call error slot that failing calls set; callers clear it with SetLastError(0) to tell a
// fresh error from an old one.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
UINT WINAPI GetACP(void);
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// A handle can be closed once; closing it again fails with ERROR_INVALID_HANDLE.
BOOL WINAPI CloseHandle(HANDLE hObject);

// user32
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// advapi32
LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Registry calls return their status directly as LSTATUS rather than through GetLastError.
LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData);
LSTATUS WINAPI RegFlushKey(HKEY hKey);
LSTATUS WINAPI RegCloseKey(HKEY hKey);

// shell32 and shlwapi
HRESULT WINAPI SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
// Returns FALSE on failure with an SE_ERR code in hInstApp and the Win32 error in GetLastError.
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);
BOOL WINAPI PathFileExistsA(LPCSTR pszPath);
BOOL WINAPI PathIsDirectoryA(LPCSTR pszPath);

// msi
UINT WINAPI MsiOpenDatabaseA(LPCSTR szDatabasePath, LPCSTR szPersist, MSIHANDLE* phDatabase);
// MSI calls return a UINT error code, ERROR_SUCCESS on success.
UINT WINAPI MsiDatabaseOpenViewA(MSIHANDLE hDatabase, LPCSTR szQuery, MSIHANDLE* phView);
UINT WINAPI MsiViewExecute(MSIHANDLE hView, MSIHANDLE hRecord);
UINT WINAPI MsiViewFetch(MSIHANDLE hView, MSIHANDLE* phRecord);
UINT WINAPI MsiRecordGetStringA(MSIHANDLE hRecord, UINT iField, LPSTR szValueBuf, LPDWORD pcchValueBuf);
UINT WINAPI MsiGetSummaryInformationA(MSIHANDLE hDatabase, LPCSTR szDatabasePath, UINT uiUpdateCount,
                                      MSIHANDLE* phSummaryInfo);
UINT WINAPI MsiSummaryInfoGetPropertyA(MSIHANDLE hSummaryInfo, UINT uiProperty, UINT* puiDataType, INT* piValue,
                                       FILETIME* pftValue, LPSTR szValueBuf, LPDWORD pcchValueBuf);
UINT WINAPI MsiCloseHandle(MSIHANDLE hAny);
UINT WINAPI MsiGetProductInfoA(LPCSTR szProduct, LPCSTR szAttribute, LPSTR lpValueBuf, LPDWORD pcchValueBuf);
UINT WINAPI MsiEnumPatchesA(LPCSTR szProduct, DWORD iPatchIndex, LPSTR lpPatchBuf, LPSTR lpTransformsBuf,
                            LPDWORD pcchTransformsBuf);

// C run time: multibyte strings follow the multibyte code page (the machine's ANSI code page).
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
// Step over multibyte characters, so a trail byte equal to '\\' (0x5C) is not taken for a
// separator.
unsigned char* _mbschr(const unsigned char* str, unsigned int c);
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* substr);
int _mbscmp(const unsigned char* s1, const unsigned char* s2);
int _mbsicmp(const unsigned char* s1, const unsigned char* s2);
unsigned char* _mbsupr(unsigned char* str);
unsigned char* _mbslwr(unsigned char* str);
unsigned char* _mbsrev(unsigned char* str);
unsigned char* _mbsinc(const unsigned char* current);
size_t _mbclen(const unsigned char* c);
int _ismbblead(unsigned int c);
int _getmbcp(void);
// _setmbcp: single-byte text, or the system's ANSI code page.
#define _MB_CP_SBCS 0
// Passing -3 selects the machine's ANSI code page, 0 single-byte text.
#define _MB_CP_ANSI (-3)
int _setmbcp(int codepage);
// Host time_t stands in for the 64-bit time type.
time_t _time64(time_t* destTime);
struct tm* _localtime64(const time_t* sourceTime);
// The setlocale macro below routes the program's calls here.
char* winsim_setlocale(int category, const char* locale);

}  // extern "C"

// The Windows C run time understands "Japanese"; glibc does not, so the program's
// setlocale calls reach winsim's (which also selects the multibyte code page).
#define setlocale(category, locale) winsim_setlocale((category), (locale))

// The program's entry point, called by winsim's main() with the command line after the program name.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
