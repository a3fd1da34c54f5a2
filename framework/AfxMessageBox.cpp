#include "AfxWin.h"

// The program has no main window, so the box has no owner; nIDHelp has no help file to open.
int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONWARNING;
    return MessageBoxA(nullptr, lpszText, AfxGetAppName(), nType);
}
