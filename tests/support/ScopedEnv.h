// Sets an environment variable (a winsim switch such as WINSIM_FAIL, or TZ) while it lives.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* previous = std::getenv(name)) {
            m_bHadValue = true;
            m_previous = previous;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_bHadValue)
            setenv(m_name.c_str(), m_previous.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_bHadValue = false;
};
