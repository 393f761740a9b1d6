// The fixture of the configuration window's display tests: a Simulator with
// its window in this process (timer under the test's control, log kept in
// memory), started up, the shape database loaded, the window 900 x 1000 so
// that a section fits, and a GuiDriver over it; with a complete locale
// around Des Moines to start from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "support/GuiDriver.h"
#include "support/ProgramRun.h"
#include "support/WindowCapture.h"

namespace apptest
{

inline const glm::vec2 DesMoines{-93.6091f, 41.6005f};

class ConfigurationWindowTest : public ::testing::Test
{
protected:
    static constexpr uint64_t Nanoseconds = 1000000000ull;

    void SetUp() override;
    void TearDown() override;

    void ResizeWindow(int width, int height);
    const ASOSInfo& Station(const std::string& id);
    // Des Moines with its codes; its airport and Ames as current-conditions
    // cities; the seven nearest stations as latest observations; Ames and
    // Ottumwa as regional cities; the 24 default travel cities. Counts as
    // saved; the next frame refreshes for it.
    void SeedCompleteLocale();
    // The present locale counts as saved.
    void MarkSaved();
    // Opens that one of the locale sections and closes the others.
    void OnlySection(const std::string& label);
    // The window as shown, as frame_config_<name>.png.
    Frame Screenshot(const std::string& name);
    // The Flavors section open on a flavor of its own with its "Add a
    // segment" list, whose entries show their screen's preview when chosen.
    void OpenSegmentList();
    // That screen's entry chosen, its preview shown, as frame_config_<name>.png.
    Frame ShowSegmentPreview(int kind, const std::string& name);
    // The preview that screen's entry shows now (<name>_after) is the one
    // drawn afresh (<name>_fresh), not a picture kept from before.
    void ExpectPreviewDrawnAfresh(int kind, const std::string& name);

    uint64_t now = 10 * Nanoseconds;
    ProgramDirectory directory;
    std::unique_ptr<Simulator> simulator;
    std::unique_ptr<GuiDriver> gui;
};

} // namespace apptest
