// Which edition of the product is installed: its entry under the system's uninstall key.
#pragma once

#include "Afx.h"

// TRUE when the uninstall key of the chosen registry view (b64BitView: the 64-bit view, else the 32-bit
// one) has a subkey named exactly the upper-cased product code.
BOOL IsProductInUninstallList(CString strProductCode, BOOL b64BitView);
