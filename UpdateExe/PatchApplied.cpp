/*
 * Decides whether the patch is already in place: first by its patch code among the patches the
 * Installer lists for its target, else by comparing the target product's registered version with
 * the build. The targets text read from the patch's summary feeds both checks, and a warning box
 * is shown whenever the answer is yes.
 */
#include "PatchApplied.h"

#include "FileChecks.h"
#include "Messages.h"
#include "PackageInfo.h"
#include "PackedGuid.h"
#include "PatchTarget.h"
#include "RegistryKey.h"
#include "UpdateExeApp.h"

#include <vector>

namespace {

void ShowAlreadyAppliedWarning(const CString& strTitle)
{
    const CString strText = strTitle + "はすでに適用済です。\n\nセットアップを終了します。\n";
    MessageBoxA(nullptr, strText, GetMessageCaption(strTitle), MB_OK | MB_ICONWARNING);
}

}  // namespace

DWORD GetInstalledProductVersion(const CString& strProductCode)
{
    // An unpackable code gives 0, which the caller's strict greater-than test never counts as
    // newer than the build.
    const CString strPacked = PackGuid(strProductCode);
    if (strPacked.IsEmpty())
        return 0;

    // A per-machine registration decides alone, even without a readable version.
    CRegistryKey key;
    if (!key.OpenForRead(HKEY_LOCAL_MACHINE, GetProductRegistrationKey(strPacked)) &&
        !key.OpenForRead(HKEY_CURRENT_USER, CString("SOFTWARE\\Microsoft\\Installer\\Products\\") + strPacked))
        return 0;

    DWORD dwType = REG_NONE;
    DWORD cbData = 0;
    // This first call only asks for the type and size; a Version of any other type than REG_DWORD
    // gives 0.
    if (RegQueryValueExA(key.GetHandle(), "Version", NULL, &dwType, NULL, &cbData) != ERROR_SUCCESS ||
        dwType != REG_DWORD)
        return 0;
    // The read takes at most the number's four bytes: a longer value fails, a shorter one fills the low bytes.
    DWORD dwVersion = 0;
    cbData = sizeof(dwVersion);
    if (RegQueryValueExA(key.GetHandle(), "Version", NULL, NULL, reinterpret_cast<LPBYTE>(&dwVersion), &cbData) !=
        ERROR_SUCCESS)
        return 0;
    return dwVersion;
}

int IsPatchApplied(const CString& strPatchPath, CString& strTargets)
{
    strTargets.Empty();
    std::vector<SummaryItem> items;
    if (!GetPatchSummaryInfo(strPatchPath, items))
        return 0;
    strTargets = GetSummaryString(items, kPatchTargetsProperty);
    const CString strPatchCode = GetSummaryString(items, kPatchCodeProperty);
    if (strTargets.IsEmpty() || strPatchCode.IsEmpty())
        return 0;

    // Any failure, the end of the list included, means the patch is not among them.
    for (DWORD dwIndex = 0;; ++dwIndex) {
        char szPatch[256] = {};
        char szTransforms[256] = {};
        DWORD cchTransforms = sizeof(szTransforms);
        if (MsiEnumPatchesA(strTargets, dwIndex, szPatch, szTransforms, &cchTransforms) != ERROR_SUCCESS)
            return 0;
        if (strPatchCode.Compare(szPatch) == 0)
            return 1;
    }
}

bool CUpdateExeApp::IsPatchAlreadyApplied()
{
    const CString strPatchPath = m_strBaseDir + kPatchFileName;
    // A missing patch file counts as applied, so the run stops without showing the warning.
    if (!IsExistingFile(strPatchPath))
        return true;

    CString strTargets;
    bool bApplied = IsPatchApplied(strPatchPath, strTargets) == 1;
    if (!bApplied) {
        // Without a targets text there is no product to look up, so the version check is skipped.
        if (strTargets.IsEmpty())
            return false;
        const DWORD dwBuild = GetBuildVersion();
        // Only a strictly newer installed version counts; a version equal to the build leaves the
        // patch to be applied.
        bApplied = GetInstalledProductVersion(strTargets) > dwBuild;
    }
    if (bApplied)
        ShowAlreadyAppliedWarning(m_strTitle);
    return bApplied;
}
