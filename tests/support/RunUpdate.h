// Runs the built Update program on a simulated machine, as a separate process.
#pragma once

#include <string>
#include <vector>

struct UpdateRun {
    std::vector<std::string> args;  // command-line arguments, UTF-8
    std::string answers;            // WINSIM_ANSWERS; empty leaves every box to its default button
    std::string program;            // the program file; empty for the built Update
};

// Runs the program with WINSIM_MACHINE set to machineFolder, WINSIM_QUIET=1 and no terminal input.
// Returns its exit code, or -1 when it could not be started or did not exit normally.
int RunUpdate(const std::string& machineFolder, const UpdateRun& run = UpdateRun());

// Copies the built Update into hostFolder (created as needed) under fileName; returns the copy's path.
std::string PlaceUpdateCopy(const std::string& hostFolder, const std::string& fileName = "Update");
