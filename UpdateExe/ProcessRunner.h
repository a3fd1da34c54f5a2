// Starting a program through the shell and waiting for it.
#pragma once

#include "Afx.h"

// The system folder, one backslash and strName; empty when the system folder cannot be determined.
CString GetSystemFilePath(const CString& strName);
// Starts strFile with strParameters and waits, without a time-out, until it has ended. True when it was
// started, its process handle came back and it has ended; its exit code is not read.
bool ExecuteAndWait(CString strFile, ULONG fMask, const CString& strParameters, int nShow);
