// The texts and message boxes that more than one stage of the run shows.
#pragma once

#include "Afx.h"

// The title of the run when the settings give none, and before they are read.
extern const char kDefaultTitle[];
// The launcher's captions: the title followed by this.
extern const char kCaptionSuffix[];
extern const char kNoProductText[];
// Shown through AfxMessageBox after the patch was not installed.
extern const char kInterruptedText[];

CString GetMessageCaption(const CString& strTitle);

// The warning that no installed product fits the update.
void ShowNoProductWarning(const CString& strTitle);
