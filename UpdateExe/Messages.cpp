#include "Messages.h"

const char DEFAULT_TITLE[] = "TALVERO2017 Build2305 アップデートモジュール";
const char CAPTION_SUFFIX[] = " インストール";
const char NO_PRODUCT_TEXT[] = "アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n";
const char INTERRUPTED_TEXT[] = "インストールが中断されました。";

CString GetMessageCaption(const CString& strTitle)
{
    return strTitle + CAPTION_SUFFIX;
}

void ShowNoProductWarning(const CString& strTitle)
{
    MessageBoxA(nullptr, NO_PRODUCT_TEXT, GetMessageCaption(strTitle), MB_OK | MB_ICONWARNING);
}
