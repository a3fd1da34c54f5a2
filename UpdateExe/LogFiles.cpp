#include "LogFiles.h"

#include <algorithm>
#include <vector>

#include "Settings.h"

namespace {

const char kFallbackLogPath[] = "C:\\OrvaneInstallLog.log";
const size_t kLogsKept = 5;

// The temp folder in its long form, with its closing backslash; false when it cannot be determined or
// does not fit MAX_PATH.
bool GetLongTempPath(CString& strPath)
{
    char szPath[MAX_PATH] = {};
    if (!GetLongTempFolder(szPath, MAX_PATH))
        return false;
    strPath = szPath;
    return true;
}

}  // namespace

CString GetTimeStampString()
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = -1, nMinute = -1, nSecond = -1;
    const auto now = _time64(nullptr);  // a 64-bit time whatever width time_t has
    if (const struct tm* pLocal = _localtime64(&now)) {
        nYear = pLocal->tm_year + 1900;
        nMonth = pLocal->tm_mon + 1;
        nDay = pLocal->tm_mday;
        nHour = pLocal->tm_hour;
        nMinute = pLocal->tm_min;
        nSecond = pLocal->tm_sec;
    }
    CString strStamp;
    strStamp.Format("%04d_%02d%02d_%02d%02d%02d", nYear, nMonth, nDay, nHour, nMinute, nSecond);
    return strStamp;
}

CString GetLogFilePath()
{
    CString strTemp;
    if (!GetLongTempPath(strTemp))
        return kFallbackLogPath;
    return AddTrailingBackslash(strTemp) + "Install_" + kLogProductWord + "_" + GetTimeStampString() + ".log";
}

void DeleteOldLogFiles(const CString& strName)
{
    CString strTemp;
    if (!GetLongTempPath(strTemp))
        return;

    std::vector<CString> logs;
    CFileFind finder;
    if (finder.FindFile(strTemp + "Install_" + strName + "_*.log")) {
        BOOL bMore = TRUE;
        while (bMore) {
            bMore = finder.FindNextFile();
            if (finder.IsDots() || finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY))
                continue;
            logs.push_back(finder.GetFilePath());
        }
    }
    if (logs.size() <= kLogsKept)
        return;

    // Stamps have fixed-width fields from year to second, so name order is age order.
    std::sort(logs.begin(), logs.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    for (size_t i = 0; i < logs.size() - kLogsKept; ++i)
        DeleteFileA(logs[i]);
}
