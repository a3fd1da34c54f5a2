// The least a launcher run can cost on the stand-in Windows: start the process, look up the
// installer's atom, end. Linked exactly like Update, so the two differ only in what the run does.
#include <winsim/win32.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return GlobalFindAtomA(UPDATE_INSTALLER_ATOM) != 0 ? 1 : 0;
}
