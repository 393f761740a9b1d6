/*
 * Places a program of the build in a folder and starts it there as a child process with
 * posix_spawn. PlaceProgram puts the program into the folder under a fixed name and can link an
 * archive beside it. StartChild builds the argument and environment arrays, changes the child's
 * working directory to the folder, then lets the caller's callback add its stream redirections
 * (WriteStreamsToFiles is one such callback) before spawning. OwnEnvironment copies this process's
 * environment so that a caller can pass it on or extend it.
 */
#include "ChildStart.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace apptest
{

std::string PlaceProgram(const std::string& folder, const std::string& program, const std::string& archive)
{
    const std::string placed = folder + "/zephra";
    std::error_code error;
    // On failure the same error_code is handed to copy_file, which clears it on success, so the
    // check below sees only the copy's outcome. If the target already exists, both calls fail and
    // the folder cannot be reused.
    std::filesystem::create_hard_link(program, placed, error);
    if (error)
        std::filesystem::copy_file(program, placed, error);
    if (error)
        return "cannot place the program: " + error.message();
    // An empty archive means success without any link.
    if (archive.empty())
        return {};
    std::filesystem::create_symlink(archive, folder + "/Data.000", error);
    if (error)
        return "cannot link the archive: " + error.message();
    return {};
}

int StartChild(pid_t& pid, const std::string& folder, const std::string& program,
               const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::function<void(posix_spawn_file_actions_t&)>& streams)
{
    // argv[0] is the program path itself; words owns every string, and it is not resized after the
    // pointers are taken, so they stay valid until posix_spawn returns.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Copied because data() on a non-const string gives the char* that envp needs.
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // File actions run in the child in the order they are added, so the chdir comes before
    // whatever the streams callback adds.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Started from its own folder, so that a file written relative to the
    // working directory would show up there too.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    streams(actions);
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // Destroyed whether or not the spawn succeeded; the result is an error number, not errno.
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

void WriteStreamsToFiles(posix_spawn_file_actions_t& actions, const std::string& folder)
{
    const std::string out = folder + "/stdout.txt";
    const std::string err = folder + "/stderr.txt";
    // O_TRUNC empties the files left by an earlier run; the opens replace descriptors 1 and 2 in
    // the child only.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

std::vector<std::string> OwnEnvironment()
{
    std::vector<std::string> environment;
    // environ ends with a null pointer; each entry is copied, so later changes to the environment
    // do not affect the result.
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

} // namespace apptest
