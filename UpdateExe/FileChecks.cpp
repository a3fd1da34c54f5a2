/*
 * True only when the path exists and names no directory.
 */
#include "FileChecks.h"

bool IsExistingFile(const CString& strPath)
{
    return PathFileExistsA(strPath) && !PathIsDirectoryA(strPath);
}
