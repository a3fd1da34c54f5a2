#include "PatchTarget.h"

#include "FileChecks.h"
#include "Messages.h"
#include "PackedGuid.h"
#include "RegistryKey.h"
#include "UpdateExeApp.h"

namespace {

// The registration key of the product the patch names as its target. An unreadable target gives the
// Products key itself, which then decides as any other key would.
bool GetPatchTargetKey(const CString& strPatchPath, CString& strKey)
{
    std::vector<SummaryItem> items;
    if (!GetPatchSummaryInfo(strPatchPath, items))
        return false;
    strKey = GetProductRegistrationKey(PackGuid(GetSummaryString(items, kPatchTargetsProperty)));
    return true;
}

}  // namespace

CString GetProductRegistrationKey(const CString& strPackedCode)
{
    return CString("SOFTWARE\\Classes\\Installer\\Products\\") + strPackedCode;
}

CString GetSummaryString(const std::vector<SummaryItem>& items, UINT nPropertyId)
{
    CString strValue;
    for (const SummaryItem& item : items) {
        if (item.nPropertyId == nPropertyId && item.nDataType == VT_LPSTR)
            strValue = item.strValue;
    }
    return strValue;
}

bool IsPatchTargetInstalled(const CString& strPatchPath)
{
    CString strKey;
    if (!GetPatchTargetKey(strPatchPath, strKey))
        return false;
    CRegistryKey key;
    return key.OpenForRead(HKEY_LOCAL_MACHINE, strKey);
}

int ComparePatchTargetPackageCode(const CString& strPatchPath, const CString& strPackageCode)
{
    CString strKey;
    if (!GetPatchTargetKey(strPatchPath, strKey))
        return 0;
    // Full access, as the launcher runs elevated; a key that only reads counts as unreadable here.
    CRegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, strKey))
        return -1;
    CString strRegistered;
    if (!key.QueryStringValue("PackageCode", &strRegistered))
        return -1;
    return strRegistered.CompareNoCase(strPackageCode) == 0 ? 1 : 0;
}

BOOL CUpdateExeApp::CheckPatchTarget()
{
    const CString strPatchPath = m_strBaseDir + kPatchFileName;
    if (IsExistingFile(strPatchPath) && IsPatchTargetInstalled(strPatchPath)) {
        std::vector<CString> codes;
        GetPackageCodes(codes);
        for (const CString& strCode : codes) {
            if (ComparePatchTargetPackageCode(strPatchPath, strCode) == 1)
                return TRUE;
        }
    }
    ShowNoProductWarning(m_strTitle);
    return FALSE;
}
