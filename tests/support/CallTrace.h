// winsim's call trace (WINSIM_TRACE) into a file of the machine while it lives: the calls of this process
// and of the programs it starts.
#pragma once

#include "ScopedEnv.h"
#include "TestMachine.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

class CallTrace {
public:
    explicit CallTrace(const TestMachine& machine)
        : m_path(machine.Root() + "/calls.log"), m_trace("WINSIM_TRACE", m_path.c_str())
    {
        std::remove(m_path.c_str());
    }

    // Every line so far: the call's name, a blank and what it was asked for.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::istringstream lines(ReadHostFile(m_path));
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        return calls;
    }

    // The lines of the named call only.
    std::vector<std::string> CallsOf(const std::string& name) const
    {
        std::vector<std::string> calls;
        for (const std::string& line : Calls())
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                calls.push_back(line);
        return calls;
    }

private:
    std::string m_path;
    ScopedEnv m_trace;
};
