// A private simulated machine for one fuzzing process, and small helpers over the fuzzer's bytes.
#pragma once

#include "Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Makes a fresh machine folder and selects it before any Win32 call loads the default machine;
// selects the launcher's locale, so that the multibyte calls follow code page 932.
inline const std::string& FuzzMachineFolder()
{
    static const std::string folder = [] {
        char templ[] = "/tmp/fuzz-machine-XXXXXX";
        const char* made = mkdtemp(templ);
        if (!made)
            std::abort();
        setenv("WINSIM_MACHINE", made, 1);
        setenv("WINSIM_QUIET", "1", 1);
        setlocale(LC_ALL, "Japanese");
        return std::string(made);
    }();
    return folder;
}

// Puts the fuzzer's bytes into a file of the machine folder (a path relative to it), making its folder
// as needed; false when the file cannot be written.
inline bool WriteMachineFile(const std::string& strRelativePath, const uint8_t* pData, size_t nSize)
{
    const std::filesystem::path path = FuzzMachineFolder() + "/" + strRelativePath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        return false;
    std::fwrite(pData, 1, nSize, pFile);
    std::fclose(pFile);
    return true;
}

// Takes bytes off the front of the fuzzer's input.
class CFuzzInput {
public:
    CFuzzInput(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    uint8_t TakeByte()
    {
        if (m_nSize == 0)
            return 0;
        --m_nSize;
        return *m_pData++;
    }
    // Up to nMax bytes, ending early at a zero byte (which is consumed).
    CString TakeText(size_t nMax)
    {
        size_t n = 0;
        while (n < m_nSize && n < nMax && m_pData[n] != 0)
            ++n;
        CString text(reinterpret_cast<const char*>(m_pData), static_cast<int>(n));
        const size_t nUsed = n < m_nSize ? n + 1 : n;
        m_pData += nUsed;
        m_nSize -= nUsed;
        return text;
    }
    // Whatever is left, up to its first zero byte (a C string cannot hold more).
    CString TakeRest() { return TakeText(m_nSize); }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
};

#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition))     \
            __builtin_trap(); \
    } while (0)
