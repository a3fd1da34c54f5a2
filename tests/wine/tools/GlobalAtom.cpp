// Adds or removes a global atom, so a run can find the installer's atom. Global atoms live in the
// wineserver, so an added one outlasts this program until it is removed again.
//   GlobalAtom.exe add NAME | GlobalAtom.exe delete NAME
#include <windows.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (std::strcmp(argv[1], "add") == 0)
        return GlobalAddAtomA(argv[2]) != 0 ? 0 : 1;
    if (std::strcmp(argv[1], "delete") == 0) {
        // One add, one delete: the atom's reference count is back to zero.
        ATOM atom = GlobalFindAtomA(argv[2]);
        if (atom == 0)
            return 0;
        GlobalDeleteAtom(atom);
        return GlobalFindAtomA(argv[2]) == 0 ? 0 : 1;
    }
    return 2;
}
