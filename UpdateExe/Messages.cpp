/*
 * Defines the texts shared by several stages; each caption is the run's title followed by the
 * suffix, as the warning box shows it.
 */
#include "Messages.h"

const char kDefaultTitle[] = "TALVERO2017 Build2305 アップデートモジュール";
const char kCaptionSuffix[] = " インストール";
const char kNoProductText[] = "アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n";
const char kInterruptedText[] = "インストールが中断されました。";

CString GetMessageCaption(const CString& strTitle)
{
    return strTitle + kCaptionSuffix;
}

void ShowNoProductWarning(const CString& strTitle)
{
    MessageBoxA(nullptr, kNoProductText, GetMessageCaption(strTitle), MB_OK | MB_ICONWARNING);
}
