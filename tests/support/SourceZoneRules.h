// The North American time-zone rules of the source tree's database, for
// tests that name zones without the asset archive open. Header only; the
// test target defines ZEPHRA_SOURCE_DIR.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/DateTime.h"

namespace testsupport
{

// Zones are read from assets/db/northamerica; any other file of the
// database is missing.
inline void UseSourceZoneRules()
{
    std::ifstream file(std::string(ZEPHRA_SOURCE_DIR) + "/assets/db/northamerica", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string rules = text.str();
    SetTZDBStreamProvider([rules](const std::string& name) -> std::shared_ptr<std::istream> {
        if (name != "northamerica")
            return nullptr;
        return std::make_shared<std::istringstream>(rules);
    });
}

} // namespace testsupport
