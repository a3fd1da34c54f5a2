// The launcher uses a file only when it exists and is no folder.
#pragma once

#include "Afx.h"

bool IsExistingFile(const CString& strPath);
