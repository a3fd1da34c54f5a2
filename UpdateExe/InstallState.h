// Whether the product of an installer package is installed, and from which package.
#pragma once

#include "Afx.h"

// Package state.
const int kPackageNotInstalled = 0;    // also: ProductCode unreadable, no cached package
const int kPackageInstalledSame = 1;   // installed from this very package
const int kPackageInstalledOther = 2;  // installed from another package, or a package code unreadable

// One value of the database's Property table; strValue is untouched unless true is returned.
bool GetMsiProperty(const CString& strDatabasePath, const CString& strProperty, CString& strValue);

int GetPackageInstallState(const CString& strPackagePath);
