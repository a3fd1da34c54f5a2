/*
 * Owns Installer handles so each is closed once, and reads the summary information of packages and
 * patches. Both readers clear the list, open a summary handle (the patch reader through a database
 * opened in patch mode), then query each id of a fixed seventeen-entry table and keep the ones
 * that answer. The two tables differ only in the names given to ids 7 and 9, and the reader stamps
 * each item with the name from the table it was given.
 */
#include "PackageInfo.h"

CMsiHandle::CMsiHandle() : m_hHandle(0) {}

CMsiHandle::~CMsiHandle()
{
    Close();
}

// Closing first means a holder reused for a second output never leaks the handle it held before.
MSIHANDLE* CMsiHandle::Receive()
{
    Close();
    return &m_hHandle;
}

void CMsiHandle::Close()
{
    if (m_hHandle != 0)
        MsiCloseHandle(m_hHandle);
    // Zeroed so that a second Close, or the destructor after a Close, does nothing.
    m_hHandle = 0;
}

CMsiHandle::operator MSIHANDLE() const
{
    return m_hHandle;
}

namespace {

struct SummaryProperty {
    UINT nId;
    LPCSTR pszName;
};

// Both tables hold exactly this many entries; ids 10 and 17 are not queried.
const int kSummaryPropertyCount = 17;

const SummaryProperty kPackageProperties[kSummaryPropertyCount] = {
    {1, "Codepage"},        {2, "Title"},         {3, "Subject"},           {4, "Author"},
    {5, "Keywords"},        {6, "Comments"},      {7, "Template"},          {8, "Last Saved By"},
    {9, "Revision Number"}, {11, "Last Printed"}, {12, "Create Time/Date"}, {13, "Last Saved Time/Date"},
    {14, "Page Count"},     {15, "Word Count"},   {16, "Character Count"},  {18, "Creating Application"},
    {19, "Security"},
};

// A patch's summary gives ids 7 and 9 other meanings.
const SummaryProperty kPatchProperties[kSummaryPropertyCount] = {
    {1, "Codepage"},
    {2, "Title"},
    {3, "Subject"},
    {4, "Author"},
    {5, "Keywords"},
    {6, "Comments"},
    {7, "Target"},
    {8, "Last Saved By"},
    {9, "Patch Code"},
    {11, "Last Printed"},
    {12, "Create Time/Date"},
    {13, "Last Saved Time/Date"},
    {14, "Page Count"},
    {15, "Word Count"},
    {16, "Character Count"},
    {18, "Creating Application"},
    {19, "Security"},
};

const DWORD kValueBufferSize = 512;

void ReportSummaryOpenFailure()
{
    AfxMessageBox("データベースオープン失敗", MB_OK, 0);
}

// Every property the Installer answers is listed, in table order; a failed query (a text that
// does not fit the buffer among them) is left out.
void ReadSummaryItems(MSIHANDLE hSummary, const SummaryProperty* properties, std::vector<SummaryItem>& items)
{
    for (int i = 0; i < kSummaryPropertyCount; ++i) {
        UINT nDataType = 0;
        INT nValue = 0;
        FILETIME ftValue = {0, 0};
        // The value buffers are fresh for each id, so text from the previous property never
        // carries over.
        char szValue[kValueBufferSize] = {0};
        // The call overwrites the length, so it is set again for each id.
        DWORD cchValue = kValueBufferSize;
        if (MsiSummaryInfoGetPropertyA(hSummary, properties[i].nId, &nDataType, &nValue, &ftValue, szValue,
                                       &cchValue) != ERROR_SUCCESS)
            continue;
        SummaryItem item;
        item.strName = properties[i].pszName;
        item.nPropertyId = properties[i].nId;
        item.nDataType = nDataType;
        item.ftValue = ftValue;
        item.nValue = nValue;
        // Only text values are copied; other types keep their value in nValue or ftValue.
        if (nDataType == VT_LPSTR)
            item.strValue = szValue;
        items.push_back(item);
    }
}

}  // namespace

bool GetMsiSummaryInfo(const CString& strPackagePath, std::vector<SummaryItem>& items)
{
    items.clear();
    CMsiHandle hSummary;
    // Opened straight from the path, with no database handle, and only for reading.
    if (MsiGetSummaryInformationA(0, strPackagePath, 0, hSummary.Receive()) != ERROR_SUCCESS) {
        ReportSummaryOpenFailure();
        return false;
    }
    ReadSummaryItems(hSummary, kPackageProperties, items);
    // A summary that opens but answers no id also gives false, without a message box.
    return !items.empty();
}

bool GetPatchSummaryInfo(const CString& strPatchPath, std::vector<SummaryItem>& items)
{
    items.clear();
    // Declared in this order so that the database closes before the summary on every path.
    CMsiHandle hSummary;
    CMsiHandle hDatabase;
    // MSIDBOPEN_PATCHFILE is a mode passed where a path string is expected, hence the cast from an
    // integer.
    LPCSTR pszPatchMode = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(MSIDBOPEN_PATCHFILE));
    if (MsiOpenDatabaseA(strPatchPath, pszPatchMode, hDatabase.Receive()) != ERROR_SUCCESS)
        return false;
    if (MsiGetSummaryInformationA(hDatabase, nullptr, 0, hSummary.Receive()) != ERROR_SUCCESS) {
        ReportSummaryOpenFailure();
        return false;
    }
    ReadSummaryItems(hSummary, kPatchProperties, items);
    return !items.empty();
}
