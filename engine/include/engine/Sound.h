// Sound is declared together with its engine.
#pragma once

#include "engine/SoundEngine.h"
