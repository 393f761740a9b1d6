// State 1: the configuration window. It stays closed behind a progress text
// until the zone and county shape database has loaded (the home city's codes
// and the coverage checks need it); then it shows the menu bar, the banner,
// one collapsible section per part of the locale and of the profile, and
// "Run Simulation".
#include "app/Simulator.h"

#include <imgui.h>

#include "app/GuiWidgets.h"

namespace
{

const ImVec4 ConfigurationBackground{0.2f, 0.2f, 0.2f, 1.0f};

// The window is set to the origin and the full render size every pass; without saved settings it
// keeps no layout between runs.
constexpr ImGuiWindowFlags ConfigurationFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                                ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

constexpr float GatedTooltipWidth = 400.0f;
constexpr float RunConfirmationWidth = 400.0f;
constexpr const char* RunConfirmationTitle = "Locale is not fully configured";
constexpr const char* RunConfirmationText =
    "Your locale's information is not complete. Incomplate sections have been marked. Running the simulation may "
    "result in missing data on segments. Run simulation anyway?";

} // namespace

void Simulator::ConfigurationWindow()
{
    // The done flag is read first, and the two loaded flags only after it.
    const bool shapesDone = m_shapes.IsDone();
    // The loaded flags are only read once the done flag has published them.
    const bool shapesLoaded = shapesDone && m_shapes.m_zonesLoaded && m_shapes.m_countiesLoaded;
    // Only a load that finished with both files loaded gets the menu bar; a load still running or
    // one that failed shows none.
    const ImGuiWindowFlags flags = shapesLoaded ? (ConfigurationFlags | ImGuiWindowFlags_MenuBar) : ConfigurationFlags;

    ImGui::PushStyleColor(ImGuiCol_WindowBg, ConfigurationBackground);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(m_renderWidth), static_cast<float>(m_renderHeight)),
                             ImGuiCond_Always);
    ImGui::Begin("Configuration", nullptr, flags);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0.0f, 0.0f));

    if (!shapesDone)
    {
        ImGui::Text("Please wait while the shapes database loads from disk: %d%%", m_shapes.GetProgress());
    }
    else
    {
        // The loader thread is joined once it reports done; the joinable check keeps later passes
        // from joining it again.
        if (m_shapeLoader.joinable())
            m_shapeLoader.join();
        if (shapesLoaded)
            ConfigurationBody();
        else
            ShapeLoadFailureNotice();
    }

    ImGui::PopStyleVar();
    ImGui::End();
    ImGui::PopStyleColor();
}

void Simulator::ShapeLoadFailureNotice()
{
    // Each file's loaded flag is paired with its error text and only failed files are shown: zones
    // loaded and counties failed gives one message, for the FIPS shape file.
    const std::pair<bool, const std::string*> files[] = {
        {m_shapes.m_zonesLoaded, &m_shapes.m_zonesError},
        {m_shapes.m_countiesLoaded, &m_shapes.m_countiesError},
    };
    const char* names[] = {"Zone shape", "FIPS shape"};
    for (size_t i = 0; i < 2; ++i)
    {
        if (files[i].first)
            continue;
        ImGui::TextWrapped("There was a failure loading the %s file: ", names[i]);
        ImGui::NewLine();
        ImGui::TextWrapped("%s", files[i].second->c_str());
        ImGui::NewLine();
    }
    ImGui::TextWrapped("The configuration cannot function without this data. Check to ensure the zones.dat "
                       "and fips.dat files are in the correct location (%s).",
                       m_exeDirectory.c_str());
    ImGui::NewLine();
    if (ImGui::Button("Retry"))
        StartShapeLoader();
}

void Simulator::ConfigurationBody()
{
    // One question at a time: the locale's comes once the profile's notice
    // is closed.
    if (!ProfileLoadFailurePopup())
        LocaleLoadFailurePopup();
    // The menu only returns choices; the popups they ask for are opened below, outside the menu's
    // own window.
    const MenuChoices menu = ConfigurationMenuBar();
    SupportHeaderPopup(menu.supportHeader);
    if (m_localeChanged)
        RefreshLocale();
    LocaleMenuDialogs(menu);

    if (m_textures.aboutBanner != nullptr)
    {
        // Centres the banner with a 20-pixel allowance: 1280 wide and a 600-pixel banner gives
        // (1280-20-600)/2 = 330.
        const int indent = (m_renderWidth - 20 - m_textures.aboutBanner->m_width) / 2;
        ImGui::Indent(static_cast<float>(indent));
        GuiPicture(m_textures.aboutBanner);
        ImGui::Unindent(static_cast<float>(indent));
    }

    HomeCityConfig();

    // The sections that need the home city inside the NWS's coverage.
    ImGui::BeginGroup();
    RegionalCitiesConfig();
    TravelCitiesConfig();
    LocalRadarConfig();
    FlavorsConfig();
    // The group makes the four sections one item, so the hover test below covers all of them for
    // the tooltip.
    ImGui::EndGroup();
    if (HomeOutOfCoverage() && ImGui::IsItemHovered())
    {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(GatedTooltipWidth);
        ImGui::TextWrapped("The Home City under Local must be set correctly first before accessing these options");
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }

    SeasonalPlaylistsConfig();
    AdCrawlConfig();
    RenderOptionsConfig();
    SimulationCustomizationConfig();
    AboutConfig();

    ImGui::BeginDisabled(HomeOutOfCoverage());
    const bool run = ImGui::Button("Run Simulation");
    ImGui::EndDisabled();
    // Both the button and the menu item lead here; coverage is checked again so neither can start
    // a run while the home city is outside it.
    if ((run || menu.runSimulation) && !HomeOutOfCoverage())
        RunSimulationChosen();
    RunConfirmation();
}

void Simulator::RunSimulationChosen()
{
    // The marks are cleared first: a complete locale starts at once with none shown, and an
    // incomplete one has its marks gathered afresh before the confirmation opens.
    m_incomplete.clear();
    if (m_config.IsComplete())
    {
        StartSimulation();
        return;
    }
    m_config.CollectIncomplete(m_incomplete);
    ImGui::OpenPopup(RunConfirmationTitle);
}

void Simulator::RunConfirmation()
{
    // Drawn on every pass so the modal stays up once opened; the run starts only when ConfirmModal
    // returns true.
    if (ConfirmModal(RunConfirmationTitle, RunConfirmationText, nullptr, RunConfirmationWidth))
        StartSimulation();
}
