// Small helpers shared by the feed tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>

#include "feeds/Auth.h"
#include "feeds/DownloadableData.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"

namespace feedtest {

using TimePoint = DownloadableData::TimePoint;

// The time point the given number of seconds after 1970-01-01 00:00 UTC.
inline TimePoint At(int64_t secondsSinceEpoch)
{
    return TimePoint(std::chrono::seconds(secondsSinceEpoch));
}

// Now, in whole seconds since 1970-01-01 00:00 UTC.
inline int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(DownloadableData::Clock::now().time_since_epoch()).count();
}

// One update as the download thread runs it: Update, then the transfer pump
// and ProcessDownload until the data set waits for no more transfers.
inline void RunUpdate(DownloadableData& data)
{
    data.Update();
    for (int pass = 0; pass < 16; ++pass)
    {
        WebDownload::Pump();
        data.ProcessDownload();
        if (data.m_downloadState != 1)
            return;
    }
}

// One batch as the download thread runs it: Update on every data set, one
// run of the transfer pump, then ProcessDownload on every data set.
inline void RunBatch(const std::vector<DownloadableData*>& batch)
{
    for (DownloadableData* data : batch)
        data->Update();
    WebDownload::Pump();
    for (DownloadableData* data : batch)
        data->ProcessDownload();
}

// A batch as the download thread runs it: every data set's Update, the
// transfers, then every data set's ProcessDownload, run through measure
// (which calls what it is given and returns what it measured of it).
template <class Data, class Measure>
auto ProcessBatchMeasured(const std::vector<std::unique_ptr<Data>>& batch, Measure measure)
{
    for (const std::unique_ptr<Data>& data : batch)
        data->Update();
    WebDownload::Pump();
    return measure([&] {
        for (const std::unique_ptr<Data>& data : batch)
            data->ProcessDownload();
    });
}

// True when a line of the memory log holds the text.
inline bool LogHas(const std::string& text)
{
    for (const std::string& line : LogMemoryLines())
    {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The request tokens that lines of the memory log hold: every run of at least
// a token's length of upper-case hexadecimal digits.
inline std::vector<std::string> LoggedTokens()
{
    std::vector<std::string> tokens;
    for (const std::string& line : LogMemoryLines())
    {
        size_t run = 0;
        for (size_t i = 0; i <= line.size(); ++i)
        {
            const char c = i < line.size() ? line[i] : '\0';
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
            {
                ++run;
                continue;
            }
            if (run >= Auth::TokenLength)
                tokens.push_back(line.substr(i - run, run));
            run = 0;
        }
    }
    return tokens;
}

// The saved form of the values, written one after another into one archive.
template <class... Values>
std::string Saved(const Values&... values)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(values...);
    }
    return out.str();
}

// Reads the values, one after another, from one archive over the bytes.
template <class... Values>
void Load(const std::string& bytes, Values&... values)
{
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    archive(values...);
}

} // namespace feedtest
