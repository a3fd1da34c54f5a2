// The installer's verbose logs in the temp folder: their names and the pruning of old ones.
#pragma once

#include "Afx.h"

// The word that names this product's logs: Install_<word>_<time stamp>.log.
constexpr const char* kLogProductWord = "TALVERO";

// The local date and time as 2024_0305_090703; 0000_0000_-1-1-1 when the local time cannot be had.
CString GetTimeStampString();
// Full path for a new log in the temp folder (the file is not created); a fixed path when the temp
// folder cannot be determined or its path is too long.
CString GetLogFilePath();
// Deletes all but the five newest logs named Install_<strName>_*.log in the temp folder; nothing when the
// temp folder cannot be determined or its path is too long.
void DeleteOldLogFiles(const CString& strName);
