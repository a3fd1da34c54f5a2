#include "InstallState.h"

#include "FileChecks.h"
#include "PackageInfo.h"
#include "PackedGuid.h"

#include <vector>

namespace {

const DWORD kLocalPackageBufferSize = 512;
const UINT kPackageCodeProperty = 9;

// Reads field 1 of a record whole: the first call asks for its length.
bool GetRecordString(MSIHANDLE hRecord, CString& strValue)
{
    DWORD cchValue = 0;
    UINT nResult = MsiRecordGetStringA(hRecord, 1, nullptr, &cchValue);
    if (!(nResult == ERROR_SUCCESS || (nResult == ERROR_MORE_DATA && cchValue != 0)))
        return false;
    std::vector<char> buffer(cchValue + 1, '\0');
    cchValue += 1;
    if (MsiRecordGetStringA(hRecord, 1, buffer.data(), &cchValue) != ERROR_SUCCESS)
        return false;
    strValue = buffer.data();
    return true;
}

// The packed package code (property 9 as text) of a package's summary; empty when it has none.
// False when the summary could not be read.
bool GetPackedPackageCode(const CString& strPackagePath, CString& strPacked)
{
    std::vector<SummaryItem> items;
    if (!GetMsiSummaryInfo(strPackagePath, items))
        return false;
    strPacked.Empty();
    for (const SummaryItem& item : items) {
        if (item.nPropertyId == kPackageCodeProperty && item.nDataType == VT_LPSTR) {
            strPacked = PackGuid(item.strValue);
            break;
        }
    }
    return true;
}

}  // namespace

bool GetMsiProperty(const CString& strDatabasePath, const CString& strProperty, CString& strValue)
{
    // Declared in this order so that they close record first, then view, then database.
    CMsiHandle hDatabase;
    CMsiHandle hView;
    CMsiHandle hRecord;
    if (MsiOpenDatabaseA(strDatabasePath, MSIDBOPEN_READONLY, hDatabase.Receive()) != ERROR_SUCCESS)
        return false;
    CString strQuery = "SELECT Value FROM Property WHERE Property='" + strProperty + "'";
    if (MsiDatabaseOpenViewA(hDatabase, strQuery, hView.Receive()) != ERROR_SUCCESS)
        return false;
    if (MsiViewExecute(hView, 0) != ERROR_SUCCESS)
        return false;
    if (MsiViewFetch(hView, hRecord.Receive()) != ERROR_SUCCESS)
        return false;
    return GetRecordString(hRecord, strValue);
}

int GetPackageInstallState(const CString& strPackagePath)
{
    CString strProductCode;
    if (!GetMsiProperty(strPackagePath, "ProductCode", strProductCode))
        return kPackageNotInstalled;

    // An unregistered product or a missing LocalPackage is the ordinary "not installed".
    char szLocalPackage[kLocalPackageBufferSize] = {0};
    DWORD cchLocalPackage = kLocalPackageBufferSize;
    if (MsiGetProductInfoA(strProductCode, INSTALLPROPERTY_LOCALPACKAGE, szLocalPackage, &cchLocalPackage) !=
        ERROR_SUCCESS)
        return kPackageNotInstalled;
    if (!IsExistingFile(szLocalPackage))
        return kPackageNotInstalled;

    CString strInstalledCode;
    if (!GetPackedPackageCode(szLocalPackage, strInstalledCode) || strInstalledCode.IsEmpty())
        return kPackageInstalledOther;
    CString strGivenCode;
    if (!GetPackedPackageCode(strPackagePath, strGivenCode) || strGivenCode.IsEmpty())
        return kPackageInstalledOther;
    return strInstalledCode.Compare(strGivenCode) == 0 ? kPackageInstalledSame : kPackageInstalledOther;
}
