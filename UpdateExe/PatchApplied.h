// Is patch.msp already in place: its code among the target's applied patches, or the product newer.
#pragma once

#include "Afx.h"

// The packed version (major << 24 | minor << 16 | build) registered for a braced product code: the
// per-machine registration if there is one, else the per-user one. 0 when none can be read.
DWORD GetInstalledProductVersion(const CString& strProductCode);

// 1 when the patch's code is among the patches applied to its target product, else 0. strTargets
// receives the patch's targets text, also when the result is 0.
int IsPatchApplied(const CString& strPatchPath, CString& strTargets);
