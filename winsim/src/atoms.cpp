// GlobalFindAtomA over the atoms the machine lists as existing (machine.ini Atoms).
#include "machine.h"
#include "machine_state.h"
#include "text.h"

#include <winsim/win32.h>

#include <sstream>

extern "C" ATOM WINAPI GlobalFindAtomA(LPCSTR lpString) {
    if (lpString) {
        std::string wanted = winsim::FoldCase(winsim::AnsiToUtf8(lpString));
        std::stringstream atoms(winsim::MachineSetting("Atoms", ""));
        std::string name;
        // String atoms are numbered from 0xC000 in the order they were added.
        for (unsigned index = 0; std::getline(atoms, name, '|'); ++index)
            if (!name.empty() && winsim::FoldCase(name) == wanted) return static_cast<ATOM>(0xC000u + index);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}
