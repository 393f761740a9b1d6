// Keeps a settings file that the program could not read (damaged, not
// genuine, written by a newer version) before the program writes over it, so
// that nothing the user made is lost: the first save to such a path copies
// the old file to "<path>.bak". Files that loaded, or were not there, are
// saved without a copy.
#pragma once

#include <set>
#include <string>

#include "foundation/Text.h"

class SettingsBackup
{
public:
    // Notes the outcome of reading the file at path: a failed read of a file
    // that exists marks the path for keeping; a successful read clears it.
    void NoteLoad(const std::string& path, bool loaded);

    // Before saving to path: when the path is marked, copies the file to
    // path + ".bak" (replacing an older copy), logs it once and clears the
    // mark. Fails, with the reason, when the copy cannot be made: the caller
    // then must not write over the file.
    OpResult KeepBeforeSave(const std::string& path);

    bool IsMarked(const std::string& path) const { return m_marked.count(path) != 0; }

    // "<path>.bak"
    static std::string BackupPath(const std::string& path);

private:
    std::set<std::string> m_marked;
};
