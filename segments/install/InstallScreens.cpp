// Compiled into every program that links the screens library: installs the
// screen catalogue before main. A static library's own initialisers run only
// when the linker happens to keep their object file, so this one is part of
// each program instead.
#include "segments/ScreenCatalogue.h"

namespace
{

const bool screensInstalled = (UseBroadcastScreens(), true);

} // namespace
