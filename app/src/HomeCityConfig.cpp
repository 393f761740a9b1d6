// The "Local" section: the home city's position and NWS codes, the extended
// forecast title and the locale's time zone, with the current-conditions and
// latest-observations cities below them.
//
// The codes follow the position through the zone and county shapes unless
// they are typed by hand. A change of position drops everything drawn for
// the old place; a change of codes drops everything downloaded for it. The
// codes digest stored in the home city tells this section on its first frame
// whether the codes changed while it was not looking (a locale was read).
#include "app/Simulator.h"

#include <cstring>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "feeds/RadarData.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "presentation/SegmentFactory.h"

namespace
{

constexpr float SectionIndent = 24.0f;
constexpr float AreaRounding = 3.0f;
constexpr float HomeAreaHeight = 180.0f;
constexpr float HelpTooltipWidth = 400.0f;
// The regional preview is drawn again this long after the last change.
constexpr double PreviewRefreshDelay = 0.5;

const ImVec4 NoCoverageColor{0.8f, 0.0f, 0.0f, 1.0f};
const ImVec4 CodeValueColor{0.7f, 0.7f, 0.7f, 1.0f};

void HelpMark(const char* text, float width = 0.0f)
{
    ImGui::SameLine();
    ImGui::TextDisabled("(?)");
    if (!ImGui::IsItemHovered())
        return;
    ImGui::BeginTooltip();
    if (width > 0.0f)
        ImGui::PushTextWrapPos(width);
    ImGui::TextUnformatted(text);
    if (width > 0.0f)
        ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void CodeLine(const char* label, const std::string& value, const char* help)
{
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::TextColored(CodeValueColor, "%s", value.c_str());
    if (help != nullptr)
        HelpMark(help);
}

} // namespace

void Simulator::HomeCityConfig()
{
    static glm::vec2 previousPosition{0.0f, 0.0f};
    static bool finderOpen = false;
    static bool finderByZip = false;
    static bool previewRefreshPending = false;
    static double lastPositionChange = 0.0;
    static char stateBuffer[CityHome::StateLength + 1] = {};
    static char cwaBuffer[CityHome::CwaLength + 1] = {};
    static char zoneBuffer[CityHome::ZoneLength + 1] = {};
    static char fipsBuffer[CityHome::FipsLength + 1] = {};

    // Also once the section is closed: it may be closed right after a move,
    // and the regional list and the finders measure against this map.
    if (previewRefreshPending && TimerSeconds() - lastPositionChange > PreviewRefreshDelay)
    {
        InitRegionalPreview();
        previewRefreshPending = false;
    }

    CityHome& home = m_config.m_home;
    if (!SectionHeader("Local", m_textures.home, &home, true))
        return;
    ImGui::Indent(SectionIndent);
    ImGui::Text("Home City");

    bool positionChanged = home.m_longLat != previousPosition;
    previousPosition = home.m_longLat;
    bool codesChanged = HomeCodesChanged();

    const bool positionSet = home.m_longLat != glm::vec2(0.0f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, AreaRounding);
    ImGui::BeginChild("homecity", ImVec2(0.0f, HomeAreaHeight), true, ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::TextWrapped("This is the location that will be used for the 36 hour forecast, Extended Forecast, and "
                       "Almanac, as well as determining the center point for the regional and radar maps.");
    ImGui::Separator();

    ImGui::BeginChild("hcinfo", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, 0.0f));
    if (!positionSet)
    {
        ImGui::TextWrapped("It looks like there isn't a longitude and latitude set yet. Click the button on the "
                           "right to set one.");
    }
    else if (HomeOutOfCoverage())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, NoCoverageColor);
        ImGui::TextWrapped("The longitude and latitude entered does not fall within the jurisdiction of the US "
                           "National Weather service and is not supported.");
        ImGui::PopStyleColor();
    }
    else
    {
        bool manual = home.m_manualEdit != 0;
        if (ImGui::Checkbox("Manual Edit", &manual))
        {
            home.m_manualEdit = manual ? 1 : 0;
            // Back to automatic: the codes are derived from the position again.
            if (!manual)
                positionChanged = true;
        }
        if (home.m_manualEdit != 0)
        {
            const int letters = ImGuiInputTextFlags_CharsUppercase;
            void* letterPattern = CharFilterPattern(LetterCharacterFilter);
            void* digitPattern = CharFilterPattern(DigitCharacterFilter);
            ImGui::SetNextItemWidth(30.0f);
            codesChanged |= InputTextString("State", stateBuffer, sizeof stateBuffer, home.m_state, letters,
                                            &home.m_state, &RegexCharFilter, letterPattern);
            ImGui::PushItemWidth(40.0f);
            codesChanged |= InputTextString("NWSFO", cwaBuffer, sizeof cwaBuffer, home.m_cwa, letters, &home.m_cwa,
                                            &RegexCharFilter, letterPattern);
            codesChanged |= InputTextString("NWS Zone", zoneBuffer, sizeof zoneBuffer, home.m_zone, 0, &home.m_zone,
                                            &RegexCharFilter, digitPattern);
            codesChanged |= InputTextString("FIPS Code", fipsBuffer, sizeof fipsBuffer, home.m_fips, 0, &home.m_fips,
                                            &RegexCharFilter, digitPattern);
            ImGui::PopItemWidth();
        }
        else
        {
            CodeLine("    State: ", home.m_state, nullptr);
            CodeLine("    NWSFO: ", home.m_cwa, "NWS Forecast Office code");
            CodeLine(" NWS Zone: ", home.m_zone, "NWS Zone number for this location");
            CodeLine("FIPS Code: ", home.m_fips, "FIPS Code for this location");
        }
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("hclonglat");
    if (positionSet && InputLongLat(home.m_longLat))
    {
        m_config.m_regionalMapOffset = glm::ivec2(0, 0);
        m_config.m_radarMapOffset = glm::ivec2(0, 0);
        positionChanged = true;
        codesChanged = true;
    }
    if (ImGui::Button("Find Long/Lat by City, St..."))
    {
        finderOpen = true;
        finderByZip = false;
        ImGui::OpenPopup("Find City");
    }
    if (ImGui::Button("Find Long/Lat by Zip..."))
    {
        finderOpen = true;
        finderByZip = true;
        ImGui::OpenPopup("Find City");
    }
    if (positionSet)
    {
        HelpMark("You can look up the longitude and latitude of any US town/city, all you need is its name and "
                 "state OR zip code, click either button above to proceed.",
                 HelpTooltipWidth);
    }
    const CityDBInfo* picked = finderOpen ? FindCityModal(finderByZip, &finderOpen, nullptr) : nullptr;
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::PopStyleVar();

    if (picked != nullptr)
    {
        const glm::vec2 position(picked->m_longitude, picked->m_latitude);
        // The extended forecast is the position's own: a place that keeps the
        // codes (the same zone and county, or typed codes) drops it too.
        if (position != home.m_longLat)
            home.CityWFD::Expire();
        home.m_longLat = position;
        m_config.m_regionalMapOffset = glm::ivec2(0, 0);
        m_config.m_radarMapOffset = glm::ivec2(0, 0);
        positionChanged = true;
    }

    if (codesChanged)
        InvalidateHomeData();
    if (positionChanged)
    {
        HomePositionChanged();
        previewRefreshPending = true;
        lastPositionChange = TimerSeconds();
    }

    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::InputText("Extended Forecast title", m_config.m_extendedForecastTitle,
                         sizeof m_config.m_extendedForecastTitle, ImGuiInputTextFlags_CallbackCharFilter,
                         &RegexCharFilter, CharFilterPattern(NameCharacterFilter)))
    {
        TerminateChars(m_config.m_extendedForecastTitle, sizeof m_config.m_extendedForecastTitle);
        DropSegmentPreviews(segment_key::ExtendedForecast);
    }
    // The label is long: a narrower field leaves it room beside it.
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::Combo("Time Zone for Almanac, Clock, and Ad Crawl", &m_timeZoneIndex, &TimeZoneNameGetter, nullptr,
                     static_cast<int>(TimeZoneNames.size())) &&
        m_timeZoneIndex >= 0 && static_cast<size_t>(m_timeZoneIndex) < TimeZoneNames.size())
        m_config.m_timeZone = TimeZoneNames[static_cast<size_t>(m_timeZoneIndex)];

    CCCitiesConfig();
    LOCitiesConfig();
    ImGui::Unindent(SectionIndent);
}

bool Simulator::HomeCodesChanged()
{
    CityHome& home = m_config.m_home;
    uint8_t codes[32];
    home.HashLocationCodes(codes);
    const bool changed = !ConstantTimeCompare(codes, home.m_codesDigest);
    std::memcpy(home.m_codesDigest, codes, sizeof codes);
    return changed;
}

void Simulator::InvalidateHomeData()
{
    // Bulletins, forecasts and outlooks of the old codes are no longer the
    // home city's.
    EndBulletinScroll();
    LogLine("Home city data invalidated, clearing bulletin data");
    {
        // The bulletin poll and the scroll hand-over read and replace them
        // under this lock.
        std::lock_guard<std::mutex> lock(m_storeMutex);
        m_config.m_lastScrollBulletin.reset();
        m_config.m_lastCrawlBulletin.reset();
    }
    DestroyBulletinPresentations(false);
    NWSBulletinData::ClearAll();
    m_config.m_home.Expire();
}

void Simulator::HomePositionChanged()
{
    CityHome& home = m_config.m_home;
    for (const std::shared_ptr<RadarData>& radar : {m_config.m_currentRadar, m_config.m_localRadar})
    {
        if (radar != nullptr)
            radar->ResetMapTiles();
    }
    // The screens that show the home city's place.
    for (const int32_t kind : {segment_key::RegionalForecast, segment_key::RegionalObservations,
                               segment_key::CurrentRadar, segment_key::LocalRadar})
        DropSegmentPreviews(kind);
    DestroyBulletinPresentations(false);
    NWSBulletinData::ClearAll();

    const NWSZone* zone = FindZone(home.m_longLat);
    const NWSZone* county = FindCounty(home.m_longLat);
    // Coverage belongs to the position, typed codes or not: were it left
    // alone with Manual Edit on, a home moved out of coverage and back would
    // stay marked outside, with the sections that need it disabled and the
    // "Manual Edit" box hidden behind the notice.
    home.m_outsideCoverage = (zone == nullptr || county == nullptr) ? 1 : 0;
    if (home.m_manualEdit == 0)
    {
        // Codes changed here are noticed by their digest (on the Local
        // section's next frame), which then drops the old place's data.
        if (zone != nullptr)
        {
            ResetTextBuffer(home.m_zone, zone->number);
            ResetTextBuffer(home.m_state, zone->state);
            ResetTextBuffer(home.m_cwa, zone->forecastOffice);
        }
        else
        {
            LogLine("could not find zone");
        }
        if (county != nullptr)
            ResetTextBuffer(home.m_fips, county->number);
        else
            LogLine("could not find fips");
    }
    m_config.CollectIncomplete(m_incomplete);
}
