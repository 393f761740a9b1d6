// The flavors and seasonal playlists sections of the configuration window,
// in their place in the window's column: for now each shows its header (the
// gated Flavors section disabled like the others while the home city is out
// of coverage) and says that it cannot be edited here yet. The profile keeps
// whatever profile.dat holds.
#include "app/Simulator.h"

#include <imgui.h>

namespace
{

void NotEditableYet()
{
    ImGui::Indent(24.0f);
    ImGui::TextWrapped("These settings cannot be edited in this version; they keep what profile.dat holds.");
    ImGui::Unindent(24.0f);
}

} // namespace

void Simulator::FlavorsConfig()
{
    if (SectionHeader("Flavors", m_textures.layers, nullptr, !HomeOutOfCoverage()))
        NotEditableYet();
}

void Simulator::SeasonalPlaylistsConfig()
{
    if (SectionHeader("Seasonal Playlists", m_textures.leaf, nullptr, true))
        NotEditableYet();
}
