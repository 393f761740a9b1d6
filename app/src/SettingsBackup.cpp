#include "app/SettingsBackup.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/Crypto.h"
#include "foundation/Log.h"

void SettingsBackup::NoteLoad(const std::string& path, bool loaded)
{
    if (!loaded && FileExists(path))
        m_marked.insert(path);
    else
        m_marked.erase(path);
}

OpResult SettingsBackup::KeepBeforeSave(const std::string& path)
{
    if (!IsMarked(path))
        return OpResult::Ok();
    const std::string backup = BackupPath(path);
    if (FileExists(path))
    {
        // Far larger than any settings file: a copy could fill the disk
        // (every byte of a sparse file is written out), so the save waits.
        std::error_code sizeError;
        const uintmax_t size = std::filesystem::file_size(path, sizeError);
        if (!sizeError && size > GuardedFileMaxSize)
        {
            return OpResult::Fail("Unable to keep the unreadable file '" + path + "' as '" + backup +
                                  "' before saving over it: it is larger than a settings file can be");
        }
        // Written as a save is, through a temporary beside it: a copy that
        // fails part way (a full disk) leaves the older copy as it was
        // instead of a truncated one, and names the system's reason.
        std::vector<uint8_t> bytes;
        OpResult copied = ReadFile(path, bytes);
        if (copied.success)
            copied = WriteFile(backup, bytes);
        if (!copied.success)
        {
            return OpResult::Fail("Unable to keep the unreadable file '" + path + "' as '" + backup +
                                  "' before saving over it: " + copied.errorText);
        }
        // The copy is as private as the file.
        std::error_code modeError;
        const std::filesystem::perms mode = std::filesystem::status(path, modeError).permissions();
        if (!modeError)
            std::filesystem::permissions(backup, mode, modeError);
        LogLine("Kept the settings file %s, which could not be read, as %s", path.c_str(), backup.c_str());
    }
    m_marked.erase(path);
    return OpResult::Ok();
}

std::string SettingsBackup::BackupPath(const std::string& path)
{
    return path + ".bak";
}
