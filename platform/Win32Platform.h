// The one header through which the framework and the launcher reach the Win32 API.
// On Windows it is the real SDK; elsewhere it is winsim, our stand-in Windows.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <msi.h>
#include <msiquery.h>
#include <mbstring.h>
#include <locale.h>
#include <time.h>
#else
#include <winsim/win32.h>
#endif
