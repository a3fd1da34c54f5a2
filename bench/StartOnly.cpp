// The least a Windows program can cost: start and end. Built like Update.exe (GUI subsystem,
// static run time), so the two differ only in what the run does.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
