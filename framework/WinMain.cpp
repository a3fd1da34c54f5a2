/*
 * The program's entry point passes its four arguments unchanged to AfxWinMain and returns that
 * result as the exit code.
 */
#include "AfxWin.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
