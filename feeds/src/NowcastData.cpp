/*
 * Fetches a zone's nowcast text product and reduces it to one line of prose. InternalUpdate checks
 * the codes and starts one text download. ProcessDownload reads the outcome of the newest
 * download. ReadProduct cuts out the ".NOW..." section, drops the machine lines, reads the expiry
 * from the whole product, removes headlines and flattens the rest. Failures are reported in
 * m_errorText, and m_badData is set only when no section is found.
 */
#include "feeds/NowcastData.h"

#include <memory>

#include <re2/re2.h>

#include "feeds/Endpoints.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/Text.h"

NowcastData::NowcastData(const std::string* state, const std::string* zone) : NWSForecastData(state, zone)
{
}

std::string NowcastData::GetName() const
{
    // The two codes are joined with no separator.
    return "Nowcast " + StateCode() + ZoneCode();
}

void NowcastData::InternalUpdate()
{
    std::string error;
    if (!CheckCodes(error))
    {
        // Nothing goes out with a code that cannot be part of the address.
        m_errorText = error;
        LogLine("NowcastData::InternalUpdate: %s", error.c_str());
        return;
    }
    auto download = std::make_shared<WebDownload>();
    // Kept in m_downloads so that ProcessDownload finds it as the last entry.
    m_downloads.push_back(download);
    const std::string state = GetStateLower();
    // The lowercased state appears twice. For example, state "KS" and zone "045" give
    // ".../nowcast/ks/ksz045.txt".
    const std::string url =
        GetEndpoints().nwsText + "/data/forecasts/nowcast/" + state + "/" + state + "z" + GetZone() + ".txt";
    download->Download(url, WebDownload::ModeText, MaxProductSize);
}

void NowcastData::ProcessDownload()
{
    if (m_downloads.empty())
    {
        // The update made no request (its reason is in m_errorText).
        LogLine("Nowcast download failed: %s", m_errorText.c_str());
        return;
    }
    const std::shared_ptr<WebDownload>& download = m_downloads.back();
    if (!download->Succeeded())
    {
        m_errorText = download->GetErrorText();
        LogLine("Nowcast download failed: %s", m_errorText.c_str());
        return;
    }
    ReadProduct(download->GetText());
}

bool NowcastData::ReadProduct(const std::string& text)
{
    // After ".NOW...", a lazy run of non-letters is skipped. With (?i) that class excludes
    // lowercase letters too. The captured prose then ends at the first "^^&&", "&&" or "$$" that
    // follows newlines.
    static const RE2 pattern("(?smi)^\\.NOW\\.{3}(?:[^A-Z]+?)?(.+?)(?:\\^\\^&&|&&|\\n+? ?\\$\\$)",
                             ByteRegexOptions());
    m_nowcastText = text;
    // m_rawData keeps the whole product for the expiry stamp and the error message.
    m_rawData = text;

    re2::StringPiece section;
    // section points into m_rawData, so m_rawData must not change before the section is copied.
    if (!RE2::PartialMatch(m_rawData, pattern, &section))
    {
        m_badData = true;
        m_errorText = "Could not parse nowcast from returned text:\n" + m_rawData;
        return false;
    }
    m_nowcastText.assign(section.data(), section.size());
    ToUpper(m_nowcastText);
    // A storm-based nowcast ends its prose with the storm's polygon and
    // motion for machines; a viewer would see only coordinates.
    static const RE2 machineLines("(?m)^(LAT\\.\\.\\.LON|TIME\\.\\.\\.MOT\\.\\.\\.LOC)", ByteRegexOptions());
    re2::StringPiece machine;
    if (RE2::PartialMatch(m_nowcastText, machineLines, &machine))
        m_nowcastText.resize(static_cast<size_t>(machine.data() - m_nowcastText.data()));

    if (!ParseExpires(m_rawData))
    {
        m_errorText = "Failed to parse expire date from nowcast";
        LogLine("Failed to parse expire date from nowcast: %s", m_rawData.c_str());
        // This path returns without setting m_badData, so the earlier flag stays.
        return false;
    }
    // Headlines are taken before newlines are flattened, because their pattern needs line ends.
    ExtractHeadlines(m_nowcastText);
    ReplaceAll(m_nowcastText, "\n", " ");
    ReplaceAll(m_nowcastText, "\r", "");
    Trim(m_nowcastText, " \t");

    // downloadAt is set only when the whole product was read.
    downloadAt = Clock::now();
    m_badData = false;
    return true;
}
