// Summary information of installer packages and patches, and the holder of Installer handles.
#pragma once

#include "Afx.h"

#include <vector>

// Owns one Windows Installer handle and closes it when it ends.
class CMsiHandle {
public:
    CMsiHandle();
    ~CMsiHandle();
    CMsiHandle(const CMsiHandle&) = delete;
    CMsiHandle& operator=(const CMsiHandle&) = delete;

    // The slot an Installer call stores a new handle in; the held one is closed first.
    MSIHANDLE* Receive();
    void Close();
    operator MSIHANDLE() const;

private:
    MSIHANDLE m_hHandle;
};

// One property of a file's summary information.
struct SummaryItem {
    CString strName;  // from the reader's property table
    UINT nPropertyId;
    UINT nDataType;  // variant type; VT_LPSTR is text
    FILETIME ftValue;
    INT nValue;
    CString strValue;  // only for VT_LPSTR
};

// Fill the list afresh from a package's (or a patch's) summary information; true when it holds
// at least one record. A summary that cannot be opened is reported with a message box.
bool GetMsiSummaryInfo(const CString& strPackagePath, std::vector<SummaryItem>& items);
bool GetPatchSummaryInfo(const CString& strPatchPath, std::vector<SummaryItem>& items);
