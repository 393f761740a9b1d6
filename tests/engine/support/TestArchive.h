// Test helper: a small asset archive written into a fresh temporary folder,
// shared by the fixtures of one test suite that read it through DataManager.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/DataManager.h"

namespace EngineTest
{

class TestArchive
{
public:
    // Makes the folder "<temp>/<prefix>-XXXXXX" and writes its Data.000 with
    // the entries that fill adds; missing entries of the name list are filled
    // in. Written() tells whether the archive was written.
    TestArchive(const std::string& prefix, const std::function<void(ArchiveWriter&)>& fill)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        m_dir = pattern;
        ArchiveWriter writer;
        writer.SetFillMissing(true);
        fill(writer);
        m_written = writer.Write(m_dir + "/Data.000");
    }

    // Closes the archive that DataManager has open and removes the folder.
    ~TestArchive()
    {
        DataManager::Close();
        std::filesystem::remove_all(m_dir);
    }

    TestArchive(const TestArchive&) = delete;
    TestArchive& operator=(const TestArchive&) = delete;

    const OpResult& Written() const { return m_written; }

    // DataManager::Open on the folder: "" on success, else the error text.
    std::string Open() const { return DataManager::Open(m_dir + "/"); }

private:
    std::string m_dir;
    OpResult m_written;
};

} // namespace EngineTest
