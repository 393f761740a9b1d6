// The broadcast screens as the framework's catalogue (see
// presentation/SegmentCatalogue.h). Every program that links this library
// compiles InstallScreens.cpp into itself (an interface source of the
// library), which installs the catalogue before main; UseBroadcastScreens
// is what it calls.
#pragma once

// Installs the twelve screens' catalogue. Idempotent.
void UseBroadcastScreens();
