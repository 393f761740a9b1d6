// Plain colours that the engine tests draw and look for.
#pragma once

#include "foundation/Color.h"

namespace EngineTest
{

inline const RGBAColor White(255, 255, 255, 255);
inline const RGBAColor Black(0, 0, 0, 255);
inline const RGBAColor Red(255, 0, 0, 255);
inline const RGBAColor Green(0, 255, 0, 255);
inline const RGBAColor Blue(0, 0, 255, 255);
inline const RGBAColor Clear(0, 0, 0, 0);

} // namespace EngineTest
