// Does patch.msp fit the installed product: its target registered for the machine, from a listed package.
#pragma once

#include "Afx.h"
#include "PackageInfo.h"

#include <vector>

// Summary properties of a patch file.
const UINT kPatchTargetsProperty = 7;  // the product codes the patch applies to
const UINT kPatchCodeProperty = 9;     // the patch's own code

// The Installer's per-machine registration key of a product, from its packed code.
CString GetProductRegistrationKey(const CString& strPackedCode);

// The text of a string-typed summary property; the last such item counts. Empty when there is none.
CString GetSummaryString(const std::vector<SummaryItem>& items, UINT nPropertyId);

// TRUE when the registration key of the patch's target product opens for reading.
bool IsPatchTargetInstalled(const CString& strPatchPath);

// 1: the target's registered package code equals strPackageCode (letter case aside); 0: it differs, or the
// patch cannot be read; -1: the registration key does not open with full access, or has no REG_SZ PackageCode.
int ComparePatchTargetPackageCode(const CString& strPatchPath, const CString& strPackageCode);
