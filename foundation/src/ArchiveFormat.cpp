// The entry names of the asset archive and the soundness check of its index
// records. Kept apart from the reader so that the archive tools can use them
// without the reader's texture support.
#include <algorithm>
#include <utility>

#include "foundation/DataManager.h"

namespace
{

// The four sets of current-conditions icons hold the same items; only the
// spelling of the two thunder icons differs between them.
std::vector<const char*> CurrentConditionsIcons(const char* thunder, const char* thunderSnow)
{
    // Each call returns the same 27 items in the same order, with the two given thunder names
    // always at the 24th and 25th places, between "SnowShowers" and "TStorm". Every folder built
    // from it therefore holds its items at the same positions, and only those two strings change.
    return {"BlowSnow", "Clear0", "Clear1", "Cloudy", "Fog", "FreezingRain", "Haze0", "Haze1",
            "Mix", "MostlyCloudy0", "MostlyCloudy1", "PartlyCloudy0", "PartlyCloudy1", "Rain",
            "RainSnow", "Showers", "Sleet", "SleetIce", "SleetRain", "SleetSnow", "Snow",
            "SnowIce", "SnowShowers", thunder, thunderSnow, "TStorm", "WindySnow"};
}

} // namespace

// Each name is its folder, a slash and its item, so "Almanac/First" comes first and "Almanac/Full"
// second. The table is static and built once, at the first call, but every call joins the strings
// into a new vector. Inserting, removing or reordering any item moves each later name onto a
// different record. The lists must therefore keep their exact order, including character order
// such as "RadarMapBG_10" before "RadarMapBG_2".
std::vector<std::string> DataManager::BuildNameList()
{
    // Folder by folder, each folder's items in index order. The archive
    // stores no names: the position of a name here is the position of its
    // record in the index. "CurrentConditionsIcons/0791/Thunde2" is spelt so
    // on purpose; the archive has no "CurrentConditionsIcons/0791/Thunder".
    static const std::vector<std::pair<const char*, std::vector<const char*>>> folders = {
        {"Almanac", {
          "First", "Full", "Last", "New"}},
        {"Audio", {
          "warn", "_90E_A_CC", "_90E_A_CR", "_90E_A_LF", "_90E_B_AL", "_90E_B_CC",
          "_90E_B_CR", "_90E_B_EF", "_90E_C_CR", "_90E_C_LF", "_90E_C_RO", "_90E_DFHKM_RF",
          "_90E_D_AL", "_90E_D_CC", "_90E_D_CR", "_90E_D_LF", "_90E_E_CR", "_90E_E_LF",
          "_90E_FH_CR", "_90E_F_CC", "_90E_F_LF", "_90E_HKM_LF", "_90E_HM_AL", "_90E_JM_CR",
          "_90E_JM_TF", "_90E_J_AL", "_90E_J_CC", "_90E_J_EF", "_90E_J_LF", "_90E_J_OL",
          "_90E_J_RF", "_90E_K_AL", "_90E_K_CC", "_90E_K_CR", "_90E_K_EF", "_90L_D_CC",
          "_90L_D_CR", "_90L_D_LF", "_90L_D_RF", "_90L_E_CR", "_90L_E_EF", "_90L_E_LF",
          "_90L_F_CC", "_90L_F_CR", "_90L_F_LF", "_90L_F_RF", "_90L_H_AL", "_90L_H_CR",
          "_90L_H_LF", "_90L_H_RF", "_90L_J7_CC", "_90L_J7_CR", "_90L_J7_EF", "_90L_J7_RF",
          "_90L_J7_TF", "_90L_JMN_AL", "_90L_JMN_CR", "_90L_JMN_RF", "_90L_JMN_TF",
          "_90L_JN7_AL", "_90L_JN7_LF", "_90L_JN7_OL", "_90L_JN7_RO", "_90L_JN_CC",
          "_90L_JN_EF", "_90L_JN_LF", "_90L_JN_OL", "_90L_JN_RO", "_90L_K7_AL",
          "_90L_K7_CC", "_90L_K7_CR", "_90L_K7_EF", "_90L_K7_LF", "_90L_K7_RF", "_90L_K_AL",
          "_90L_K_CC", "_90L_K_CR", "_90L_K_EF", "_90L_K_LF", "_90L_K_RF", "_90L_M7_AL",
          "_90L_M7_CR", "_90L_M7_LF", "_90L_M7_RF", "_90L_M7_TF", "_90L_M_LF", "_90L_N7_CC",
          "_90L_N7_CR", "_90L_N7_EF", "_90L_N7_LF2", "_90L_N7_RF", "_90L_N7_RO2",
          "_90L_N7_TF", "_91_DF_CC", "_91_D_CR", "_91_D_LF", "_91_D_RF", "_91_D_RF2",
          "_91_E_CR", "_91_E_EF", "_91_E_LF", "_91_FJ_LF", "_91_F_CR", "_91_F_RF",
          "_91_H_AL", "_91_H_CR", "_91_H_LF", "_91_H_RF", "_91_JM_TF", "_91_J_AL",
          "_91_J_CC", "_91_J_CR", "_91_J_EF", "_91_J_OL", "_91_J_RF", "_91_J_RO",
          "_91_KL_EF", "_91_K_AL", "_91_K_CC", "_91_K_CR", "_91_K_LF", "_91_K_RF",
          "_91_L12_RF", "_91_LM8_RF", "_91_L_CC", "_91_L_CR", "_91_L_LF", "_91_L_RF",
          "_91_M12_AL", "_91_M12_RF", "_91_M12_TF", "_91_M7_RF", "_91_M7_TF", "_91_M8_RF",
          "_91_M8_TF", "_91_M_AL", "_91_M_CR", "_91_M_LF", "_91_N_AL", "_91_N_CC",
          "_91_N_CR", "_91_N_EF", "_91_N_EF2", "_91_N_LF", "_91_N_LF2", "_91_N_OL",
          "_91_N_RF", "_91_N_RO", "_91_N_TF", "_92_DJL_RF", "_92_D_CC", "_92_D_CR",
          "_92_D_LF", "_92_D_RF", "_92_E_CR", "_92_E_EF", "_92_E_LF", "_92_H_AL",
          "_92_H_AL2", "_92_H_CR", "_92_H_LF", "_92_H_RF", "_92_H_RF2", "_92_J8L_CR",
          "_92_J8_OL", "_92_JKM_LR", "_92_JL_TF", "_92_JL_TF2", "_92_JM_AL", "_92_JM_LF",
          "_92_JM_RO", "_92_J_CC", "_92_J_EF", "_92_K8_AL", "_92_K8_CR", "_92_KM_RF",
          "_92_K_CC", "_92_K_EF", "_92_K_LF", "_92_K_RO", "_92_K_RO2", "_92_L8_CR",
          "_92_L8_EF", "_92_L8_RF", "_92_L8_RF2", "_92_L_CC", "_92_L_LF", "_92_M8_AL",
          "_92_M8_CR", "_92_M8_LF", "_92_M8_RF", "_92_M8_TF", "_92_M_EF", "_92_M_OL",
          "_95_D_CC", "_95_D_CR", "_95_D_LU3", "_95_K_LR1", "_95_K_LU1", "_95_K_LU2",
          "_95_K_LU3", "_95_M_LR", "_95_M_LU"}},
        {"CurrentConditionsIcons", CurrentConditionsIcons("Thunder", "Thundersnow")},
        {"CurrentConditionsIcons/0491", CurrentConditionsIcons("Thunder", "ThunderSnow")},
        {"CurrentConditionsIcons/0591", CurrentConditionsIcons("Thunder", "Thundersnow")},
        {"CurrentConditionsIcons/0791", CurrentConditionsIcons("Thunde2", "ThunderSnow")},
        {"DB", {
          "Cities", "fips2", "moon", "northamerica", "Stations", "windowsZones", "zones2"}},
        {"ExtendedIcons/9209", {
          "AMClouds", "BlowSnow", "Clear1", "Cloudy", "Fog", "FreezingRain",
          "IsolatedTStorms", "Mix", "MostlyCloudy1", "PartlyCloudy1", "Rain", "RainSnow",
          "ScatShowers", "ScatSnowShowers", "ScatTStorms", "Showers", "Sleet", "Snow",
          "SnowShowers", "SnowToRain", "TStorm", "Windy"}},
        {"fonts", {
          "tarnixa-bin", "tarnixa", "tarnixextendede-bin", "tarnixextendede",
          "tarnixlargecompressednumbersa-bin", "tarnixlargecompressednumbersa",
          "tarnixlargee-bin", "tarnixlargee", "tarnixnumbersa-bin", "tarnixnumbersa",
          "tarnixp-bin", "tarnixp", "tarnixsmalla-bin", "tarnixsmalla"}},
        {"GUI_Icons", {
          "aboutbanner", "arrow", "check", "control-play", "control-stop", "crawl", "gear",
          "gpu", "home", "information", "layers", "leaf", "loop", "luggage-tag",
          "minus-button", "plus-button", "radar", "regional", "simulator"}},
        {"Layers", {
          "1990-91backgroundgradient", "1990bluebox", "1990ccbanner", "almgradient",
          "backgroundgradient", "banner", "bluebox", "efbox", "noaalogo",
          "RadarBannerCurrent", "RadarBannerCurrent0490", "RadarBannerCurrent0790",
          "RadarBannerCurrent0990", "RadarBannerLocal", "RadarBannerLocal1192",
          "RadarUnavailable", "tcfgradient", "tcfunavail"}},
        {"Logos", {
          "cpp", "curl", "fmod", "opengl", "ulmaris0", "ulmaris1"}},
        {"Radar", {
          "RadarMapBG_0", "RadarMapBG_1", "RadarMapBG_10", "RadarMapBG_11", "RadarMapBG_12",
          "RadarMapBG_13", "RadarMapBG_14", "RadarMapBG_15", "RadarMapBG_16",
          "RadarMapBG_17", "RadarMapBG_18", "RadarMapBG_19", "RadarMapBG_2",
          "RadarMapBG_20", "RadarMapBG_21", "RadarMapBG_22", "RadarMapBG_23",
          "RadarMapBG_24", "RadarMapBG_25", "RadarMapBG_26", "RadarMapBG_27",
          "RadarMapBG_28", "RadarMapBG_29", "RadarMapBG_3", "RadarMapBG_30",
          "RadarMapBG_31", "RadarMapBG_32", "RadarMapBG_33", "RadarMapBG_34",
          "RadarMapBG_35", "RadarMapBG_36", "RadarMapBG_37", "RadarMapBG_38",
          "RadarMapBG_39", "RadarMapBG_4", "RadarMapBG_40", "RadarMapBG_41",
          "RadarMapBG_42", "RadarMapBG_43", "RadarMapBG_44", "RadarMapBG_45",
          "RadarMapBG_46", "RadarMapBG_47", "RadarMapBG_48", "RadarMapBG_49",
          "RadarMapBG_5", "RadarMapBG_50", "RadarMapBG_51", "RadarMapBG_52",
          "RadarMapBG_53", "RadarMapBG_54", "RadarMapBG_55", "RadarMapBG_56",
          "RadarMapBG_57", "RadarMapBG_58", "RadarMapBG_59", "RadarMapBG_6",
          "RadarMapBG_60", "RadarMapBG_61", "RadarMapBG_62", "RadarMapBG_63",
          "RadarMapBG_64", "RadarMapBG_65", "RadarMapBG_66", "RadarMapBG_67",
          "RadarMapBG_68", "RadarMapBG_69", "RadarMapBG_7", "RadarMapBG_70",
          "RadarMapBG_71", "RadarMapBG_72", "RadarMapBG_73", "RadarMapBG_74",
          "RadarMapBG_75", "RadarMapBG_76", "RadarMapBG_77", "RadarMapBG_78",
          "RadarMapBG_79", "RadarMapBG_8", "RadarMapBG_80", "RadarMapBG_81",
          "RadarMapBG_82", "RadarMapBG_83", "RadarMapBG_84", "RadarMapBG_85",
          "RadarMapBG_86", "RadarMapBG_87", "RadarMapBG_88", "RadarMapBG_89",
          "RadarMapBG_9", "RadarMapBG_90", "RadarMapBG_91", "RadarMapBG_92",
          "RadarMapBG_93", "RadarMapBG_94", "RadarMapBG_95", "RadarMapBG_96",
          "RadarMapBG_97", "RadarMapBG_98", "RadarMapOverlay_0", "RadarMapOverlay_1",
          "RadarMapOverlay_10", "RadarMapOverlay_11", "RadarMapOverlay_12",
          "RadarMapOverlay_13", "RadarMapOverlay_14", "RadarMapOverlay_15",
          "RadarMapOverlay_16", "RadarMapOverlay_17", "RadarMapOverlay_18",
          "RadarMapOverlay_19", "RadarMapOverlay_2", "RadarMapOverlay_20",
          "RadarMapOverlay_21", "RadarMapOverlay_22", "RadarMapOverlay_23",
          "RadarMapOverlay_24", "RadarMapOverlay_25", "RadarMapOverlay_26",
          "RadarMapOverlay_27", "RadarMapOverlay_28", "RadarMapOverlay_29",
          "RadarMapOverlay_3", "RadarMapOverlay_30", "RadarMapOverlay_31",
          "RadarMapOverlay_32", "RadarMapOverlay_33", "RadarMapOverlay_34",
          "RadarMapOverlay_35", "RadarMapOverlay_36", "RadarMapOverlay_37",
          "RadarMapOverlay_38", "RadarMapOverlay_39", "RadarMapOverlay_4",
          "RadarMapOverlay_40", "RadarMapOverlay_41", "RadarMapOverlay_42",
          "RadarMapOverlay_43", "RadarMapOverlay_44", "RadarMapOverlay_45",
          "RadarMapOverlay_46", "RadarMapOverlay_47", "RadarMapOverlay_48",
          "RadarMapOverlay_49", "RadarMapOverlay_5", "RadarMapOverlay_50",
          "RadarMapOverlay_51", "RadarMapOverlay_52", "RadarMapOverlay_53",
          "RadarMapOverlay_54", "RadarMapOverlay_55", "RadarMapOverlay_56",
          "RadarMapOverlay_57", "RadarMapOverlay_58", "RadarMapOverlay_59",
          "RadarMapOverlay_6", "RadarMapOverlay_60", "RadarMapOverlay_61",
          "RadarMapOverlay_62", "RadarMapOverlay_63", "RadarMapOverlay_64",
          "RadarMapOverlay_65", "RadarMapOverlay_66", "RadarMapOverlay_67",
          "RadarMapOverlay_68", "RadarMapOverlay_69", "RadarMapOverlay_7",
          "RadarMapOverlay_70", "RadarMapOverlay_71", "RadarMapOverlay_72",
          "RadarMapOverlay_73", "RadarMapOverlay_74", "RadarMapOverlay_75",
          "RadarMapOverlay_76", "RadarMapOverlay_77", "RadarMapOverlay_78",
          "RadarMapOverlay_79", "RadarMapOverlay_8", "RadarMapOverlay_80",
          "RadarMapOverlay_81", "RadarMapOverlay_82", "RadarMapOverlay_83",
          "RadarMapOverlay_84", "RadarMapOverlay_85", "RadarMapOverlay_86",
          "RadarMapOverlay_87", "RadarMapOverlay_88", "RadarMapOverlay_89",
          "RadarMapOverlay_9", "RadarMapOverlay_90", "RadarMapOverlay_91",
          "RadarMapOverlay_92", "RadarMapOverlay_93", "RadarMapOverlay_94",
          "RadarMapOverlay_95", "RadarMapOverlay_96", "RadarMapOverlay_97",
          "RadarMapOverlay_98"}},
        {"Regional", {
          "map0", "map1", "map10", "map11", "map12", "map13", "map14", "map15", "map16",
          "map17", "map18", "map19", "map2", "map20", "map21", "map22", "map23", "map24",
          "map25", "map26", "map27", "map28", "map29", "map3", "map4", "map5", "map6",
          "map7", "map8", "map9"}},
        {"RegionalIcons/9209", {
          "BlowSnow", "Clear0", "Clear1", "Cloudy", "Fog", "FreezingRain", "Haze0", "Haze1",
          "IsolatedTStorms", "Mix", "MostlyCloudy0", "MostlyCloudy1", "PartlyCloudy0",
          "PartlyCloudy1", "Rain", "RainSnow", "ScatShowers", "ScatSnowShowers",
          "ScatTStorms", "Showers", "Sleet", "SleetIce", "SleetRain", "SleetSnow", "Snow",
          "SnowIce", "SnowShowers", "Thunder", "ThunderSnow", "TStorm", "Windy",
          "WindySnow", "WindySunny"}},
    };

    // Reserving EntryCount only sizes the buffer. The length of the result comes from the lists
    // above.
    std::vector<std::string> names;
    names.reserve(EntryCount);
    // The outer loop keeps folder order and the inner loop keeps item order, so the k-th name
    // pushed names the k-th record.
    for (const auto& [folder, items] : folders)
    {
        for (const char* item : items)
            names.push_back(std::string(folder) + "/" + item);
    }
    return names;
}

// Returns false at the first rule an index record breaks, and true only when all of them hold. A
// record with no chunks passes only with padCount 0, because its total is 0.
bool DataManager::IsWellFormed(const Entry& entry)
{
    // Every chunk lies inside the data region, and so does the sum of the
    // sizes: an entry can never be larger than the region that holds it.
    uint64_t total = 0;
    // Each bound is tested as a subtraction from DataRegionSize rather than an addition. This way
    // neither fileOffset + size nor total + size can overflow uint64_t, whatever values the record
    // holds.
    for (const Chunk& chunk : entry.chunks)
    {
        // A chunk must be whole cipher blocks, which also makes total a multiple of
        // CipherBlockSize.
        if (chunk.size % CipherBlockSize != 0)
            return false;
        // The left test must come first. With fileOffset above DataRegionSize, DataRegionSize -
        // fileOffset would wrap to a huge value and let any size pass.
        if (chunk.fileOffset > DataRegionSize || chunk.size > DataRegionSize - chunk.fileOffset)
            return false;
        // Keeps total at most DataRegionSize after every step, which is what keeps this
        // subtraction from wrapping on the next chunk.
        if (chunk.size > DataRegionSize - total)
            return false;
        // total only grows by a size already checked against the room left, so it never passes
        // DataRegionSize.
        total += chunk.size;
    }
    // Padding is removed from the end of the deciphered buffer, so it can be no longer than that
    // buffer. A padCount equal to total leaves zero bytes of content.
    if (entry.padCount > total)
        return false;

    // The chunks tile the deciphered buffer [0, total) exactly.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    spans.reserve(entry.chunks.size());
    // This is a second pass because each destination is checked against the final total, which is
    // known only after the first pass.
    for (const Chunk& chunk : entry.chunks)
    {
        // A destination past total is refused even for a chunk of size 0. Such a chunk is then
        // left out of the tiling, since it covers nothing.
        if (chunk.destination > total)
            return false;
        if (chunk.size > 0)
            spans.emplace_back(chunk.destination, chunk.size);
    }
    // Sorting by destination, then size, lets one walk check the tiling. For spans (16,16) and
    // (0,16) with total 32, the sort gives (0,16),(16,16) and next goes 0, 16, 32. The duplicate
    // pair (0,16),(0,16) fails at the second span, whose destination 0 is not 16. A gap such as
    // (0,16),(32,16) fails at 32.
    std::sort(spans.begin(), spans.end());
    // next is the end of the part of [0, total) covered so far.
    uint64_t next = 0;
    for (const auto& [destination, size] : spans)
    {
        // Any overlap or gap shows up as a destination that differs from the running end.
        if (destination != next)
            return false;
        next += size;
    }
    return next == total;
}
