// What a simulated machine recorded beyond its message boxes: the shell's start requests.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The lines of a record file in the machine folder (UTF-8 JSON objects), in order.
inline std::vector<std::string> ReadRecordLines(const std::string& machineRoot, const char* fileName)
{
    std::vector<std::string> lines;
    std::ifstream in(machineRoot + "/" + fileName, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The same, waiting up to two seconds for a first record from a child that nobody waits for.
inline std::vector<std::string> AwaitRecordLines(const std::string& machineRoot, const char* fileName)
{
    for (int i = 0; i < 200; ++i) {
        std::vector<std::string> lines = ReadRecordLines(machineRoot, fileName);
        if (!lines.empty())
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}
