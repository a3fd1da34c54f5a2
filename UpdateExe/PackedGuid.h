// The Windows Installer's packed registry form of a product, package or patch code.
#pragma once

#include "Afx.h"

// {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE} to its 32-character packed form: upper case, no braces
// or dashes, groups 1-3 reversed, the characters of each pair of groups 4-5 exchanged.
// Empty for text with fewer than five groups or an odd-length tail.
CString PackGuid(CString strGuid);
