/*
 * Starts the built update program, or a copy of it, as a child process on a chosen simulated
 * machine and returns its exit code. ChildEnvironment passes on this process's environment,
 * replacing the machine folder, the quiet flag and any answers. Pointers turns the word and
 * environment lists into the null-ended arrays that posix_spawnp needs, and WrapperCommand puts an
 * optional tool in front of the program. PlaceUpdateCopy puts the program at another host path for
 * runs that must start from there.
 */
#include "RunUpdate.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace {

// The environment of this process, with the machine's variables replaced.
std::vector<std::string> ChildEnvironment(const std::string& machineFolder, const std::string& answers)
{
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string entry(*p);
        // Existing values of the three machine variables are dropped, so the ones added below are
        // the only ones the child sees.
        if (entry.rfind("WINSIM_MACHINE=", 0) != 0 && entry.rfind("WINSIM_ANSWERS=", 0) != 0 &&
            entry.rfind("WINSIM_QUIET=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("WINSIM_MACHINE=" + machineFolder);
    env.push_back("WINSIM_QUIET=1");
    if (!answers.empty())
        env.push_back("WINSIM_ANSWERS=" + answers);
    return env;
}

// The pointers point into the strings' own buffers, so strings must outlive the spawn and must not
// be changed before it.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> WrapperCommand()
{
    std::vector<std::string> words;
    const char* wrapper = std::getenv("UPDATE_TEST_WRAPPER");
    std::istringstream in(wrapper ? wrapper : "");
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

int RunUpdate(const std::string& machineFolder, const UpdateRun& run)
{
    // UPDATE_TEST_WRAPPER (a command and its options, split at blanks) runs the program under a tool
    // such as valgrind, which must then end with the program's own exit code.
    std::vector<std::string> argv = WrapperCommand();
    argv.push_back(run.program.empty() ? std::string(UPDATE_EXE) : run.program);
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    std::vector<std::string> env = ChildEnvironment(machineFolder, run.answers);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    // No terminal input, so that no message box waits for a key.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH when argv[0] has no slash, which lets a wrapper be named by its
    // command alone.
    const int error = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    // -1 also covers a child that ended by a signal, and it stays apart from any exit code from 0
    // to 255.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string PlaceUpdateCopy(const std::string& hostFolder, const std::string& fileName)
{
    std::filesystem::create_directories(std::filesystem::u8path(hostFolder));
    const std::string path = hostFolder + "/" + fileName;
    std::filesystem::copy_file(UPDATE_EXE, std::filesystem::u8path(path),
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}
