// The built-in flavors as tables: flavors 1 to 21 are one sequence played
// in every layout (layouts 1 to 3 after the constructor's Local Update, the
// line and crawl times in layout 0 only, the standard radar timing
// everywhere); flavors 22 to 24 have four layouts of their own.
//
// A segment entry is one CreateSegment call: key, narration id ("" for
// none), duration and, for the text screens (keys 3 and 5), the second and
// third page; 1.0 for both pages means three equal pages of duration / 3.
// The travel cities screen (key 7) plays for a time of its own, so its
// duration of 1 has no effect.
#include "presentation/BuiltInFlavors.h"

#include <array>
#include <initializer_list>
#include <string>

#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"

namespace
{

// The arguments of one CreateSegment call. The page defaults let an entry give only key, narration
// and duration, as in {1, "_92_K_CC", 10}, while a text screen can spell out its pages, as in {3,
// "_91_D_LF", 10, 10, 8}.
struct SegmentEntry
{
    int key;
    const char* narration;
    double duration;
    double page2 = 1.0;
    double page3 = 1.0;
};

using Sequence = std::vector<SegmentEntry>;
using Times = std::vector<double>;

// Times typed in thirtieths of a second.
Times Thirtieths(std::initializer_list<double> values)
{
    // Each value is divided by 30 in list order, so {123, 164} becomes about {4.1, 5.47} seconds.
    Times times;
    for (double value : values)
        times.push_back(value / 30.0);
    return times;
}

// One row of the first table: a name and one segment sequence, with crawl and line times that
// MakeOneRowFlavor stores for layout 0 only. These times are used as written, not passed through
// Thirtieths.
struct OneRowFlavor
{
    const char* name;
    Sequence segments;
    Times crawl;
    // Goes to m_ldlTimes; the next field goes to m_ldlTimesNoCrawl, both for the same layout.
    Times ldlWithCrawl;
    Times ldlWithoutCrawl;
};

// One layout of a flavor from the second table: its own sequence, crawl and line times, and its
// own radar times, which MakeLayoutFlavor copies into the matching layout index.
struct LayoutRow
{
    Sequence segments;
    Times crawl;
    Times ldlWithCrawl;
    Times ldlWithoutCrawl;
    Times radar;
};

// The layouts are given in layout order; MakeLayoutFlavor reads element n into layout n.
struct LayoutFlavor
{
    const char* name;
    std::array<LayoutRow, Flavor::LayoutCount> layouts;
};

// Flavors 1 to 21.
const std::vector<OneRowFlavor>& OneRowFlavors()
{
    // A function-local static, so the table is built once on the first call and every later call
    // returns the same vector by reference. Entries hold only keys, names and numbers, so building
    // it needs no prototypes.
    static const std::vector<OneRowFlavor> table{
        {"D (1991)",
         {{4, "_91_DF_CC", 12}, {10, "_91_D_RF", 10}, {3, "_91_D_LF", 10, 10, 8}, {8, "_91_D_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"D (91-92)",
         {{4, "_91_DF_CC", 14}, {10, "_91_D_RF", 10}, {3, "_91_D_LF", 10, 10, 6}, {8, "_91_D_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"F (1991)",
         {{1, "_91_DF_CC", 12}, {10, "_91_F_RF", 10}, {3, "_91_FJ_LF", 10, 10, 8}, {8, "_91_F_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"F (1992)",
         {{1, "_91_DF_CC", 14}, {10, "_91_F_RF", 10}, {3, "_91_FJ_LF", 10, 10, 6}, {8, "_91_F_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"E (1991)",
         {{3, "_91_E_LF", 12, 12, 12}, {2, "_91_E_EF", 14}, {8, "_91_E_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"H (1991)",
         {{3, "_91_H_LF", 8, 8, 11}, {0, "_91_H_AL", 13}, {10, "_91_H_RF", 10}, {8, "_91_H_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"K (1991)",
         {{1, "_91_K_CC", 12}, {0, "_91_K_AL", 13}, {10, "_91_K_RF", 10}, {3, "_91_K_LF", 10, 10, 12},
          {2, "_91_KL_EF", 13}, {8, "_91_K_CR", 10}},
         {35, 80}, {0.5, 34.5}, {0.5, 80}},
        {"M (1991)",
         {{3, "_91_M_LF", 12, 12, 12}, {10, "_91_M7_RF", 12}, {0, "_91_M_AL", 12}, {7, "_91_M7_TF", 1},
          {8, "_91_M_CR", 12}},
         {0.5, 36}, {36.5, 108}, {0.5, 108}},
        {"M (91-92)",
         {{3, "_91_M_LF", 12, 12, 12}, {10, "_91_M8_RF", 12}, {7, "_91_M8_TF", 1}, {0, "_91_M_AL", 12},
          {8, "_91_M_CR", 12}},
         {0.5, 47}, {48.5, 99}, {0.5, 99}},
        {"L (1991)",
         {{1, "_91_L_CC", 10}, {4, "", 12}, {11, "", 12}, {3, "_91_L_LF", 14, 16, 12}, {2, "_91_KL_EF", 16},
          {10, "_91_L_RF", 12}, {8, "_91_L_CR", 16}},
         {0.5, 50}, {50.5, 104}, {0.5, 104}},
        {"J (91-92)",
         {{1, "_91_J_CC", 12}, {4, "", 12}, {11, "_91_J_RO", 10}, {3, "_91_FJ_LF", 10, 10, 12}, {0, "_91_J_AL", 14},
          {10, "_91_J_RF", 13}, {7, "_91_JM_TF", 1}, {2, "_91_J_EF", 19}, {6, "_91_J_OL", 8}, {8, "_91_J_CR", 12}},
         {24, 74}, {0.5, 23.5, 81.5, 168}, {0.5, 168}},
        {"N (1991)",
         {{1, "_91_N_CC", 16}, {4, "", 16}, {11, "_91_N_RO", 16}, {3, "_91_N_LF", 16, 16, 16}, {2, "_91_N_EF", 16},
          {10, "_91_N_RF", 16}, {7, "_91_N_TF", 1}, {0, "_91_N_AL", 16}, {2, "_91_N_EF", 16}, {6, "_91_N_OL", 12},
          {11, "_91_N_RO", 16}, {3, "_91_N_LF", 16, 16, 16}, {8, "_91_N_CR", 16}},
         {35.5, 83.5, 223, 273}, {0.5, 35, 84, 284}, {0.5, 284}},
        {"J (1992)",
         {{1, "_91_J_CC", 12}, {4, "", 13}, {11, "_91_J_RO", 10}, {3, "_91_FJ_LF", 10, 10, 12}, {0, "_91_J_AL", 14},
          {10, "_91_J_RF", 12}, {7, "_91_JM_TF", 1}, {2, "_91_J_EF", 19}, {6, "_91_J_OL", 8}, {8, "_91_J_CR", 12}},
         {25, 81}, {0.5, 24.5, 81.5, 168}, {0.5, 168}},
        {"D (92-95)",
         {{4, "_92_D_CC", 12}, {10, "_92_D_RF", 10}, {3, "_92_D_LF", 10, 10, 8}, {8, "_92_D_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"E (92-95)",
         {{3, "_92_E_LF", 12, 12, 12}, {2, "_92_E_EF", 14}, {8, "_92_E_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"H (92-95)",
         {{3, "_92_H_LF", 9, 9, 10}, {0, "_92_H_AL", 12}, {10, "_92_H_RF", 10}, {8, "_92_H_CR", 10}},
         {0, 49}, {0.5, 50}, {0.5, 50}},
        {"K (92-93)",
         {{1, "_92_K_CC", 10}, {10, "_92_KM_RF", 10}, {3, "_92_K_LF", 10, 10, 11}, {2, "_92_K_EF", 23},
          {9, "_92_JKM_LR", 16}},
         {0.5, 48}, {51.5, 70}, {0.5, 70}},
        {"K (93-95)",
         {{1, "_92_K_CC", 10}, {11, "_92_K_RO", 10}, {3, "_92_K_LF", 10, 10, 11}, {2, "_92_K_EF", 23},
          {9, "_92_JKM_LR", 16}},
         {0.5, 48}, {51.5, 70}, {0.5, 70}},
        {"M (92-95)",
         {{11, "_92_JM_RO", 11}, {0, "_92_JM_AL", 12}, {3, "_92_JM_LF", 13, 12, 10}, {6, "_92_M_OL", 10},
          {10, "_92_KM_RF", 14}, {2, "_92_M_EF", 22}, {9, "_92_JKM_LR", 16}},
         {0.5, 48}, {48.5, 100}, {0.5, 100}},
        {"L (92-95)",
         {{1, "_92_L_CC", 12}, {3, "_92_L_LF", 12, 12, 13}, {7, "_92_JL_TF", 1}, {10, "_92_DJL_RF", 11},
          {8, "_92_J8L_CR", 12}},
         {0.5, 49}, {49.5, 104}, {0.5, 104}},
        {"J (92-95)",
         {{1, "_92_J_CC", 12}, {4, "", 13}, {11, "_92_JM_RO", 10}, {3, "_92_JM_LF", 10, 10, 12}, {2, "_92_J_EF", 14},
          {0, "_92_JM_AL", 12}, {7, "_92_JL_TF", 1}, {10, "_92_DJL_RF", 23}, {9, "_92_JKM_LR", 16}},
         {25, 74}, {0.5, 24.5, 81.5, 159}, {0.5, 159}},
    };
    return table;
}

// Flavors 22 to 24. Layout 0's Local Update ("10/1/1", no narration) only
// makes the driver look for an active one; it does not play in layout 0.
const std::vector<LayoutFlavor>& LayoutFlavors()
{
    // Bound once to the static vector that StandardRadarTimes returns, so the rows below copy the
    // same six times.
    static const Times& s = StandardRadarTimes();
    // Typed in thirtieths, so 90 becomes 3 s and 130 becomes about 4.33 s.
    static const Times shortLoop = Thirtieths({90, 130, 223, 263});
    static const Times longLoop = Thirtieths({95, 135, 211, 251, 336, 376, 464, 504});
    // Typed directly in seconds rather than through Thirtieths.
    static const Times quickLoop{2.97, 4.3, 6.97, 8.3, 10.93, 12.3, 14.97, 16.3};
    // Like the first table, built once and returned by reference; each layout's radar times are
    // copied out of it when a Flavor is made.
    static const std::vector<LayoutFlavor> table{
        {"K (1995-)",
         {{
             {{{1, "_92_K_CC", 10}, {4, "", 12}, {5, "", 10, 1, 1}, {3, "_92_K_LF", 12, 12, 12}, {2, "_91_KL_EF", 16},
               {9, "_92_JKM_LR", 16}},
              {0.5, 45.5}, {46, 70}, {0.5, 70}, s},
             {{{1, "_92_K_CC", 10}, {11, "_92_K_RO", 12}, {5, "_95_K_LU1", 12, 12, 12}, {3, "_92_K_LF", 8, 10, 10},
               {2, "_91_KL_EF", 16}, {9, "_92_JKM_LR", 12}},
              {0.5, 51}, {52.5, 68}, {0.5, 68}, shortLoop},
             {{{4, "_92_L_CC", 8}, {11, "_92_K_RO", 16}, {9, "_95_K_LR1", 16}, {5, "_95_K_LU2", 10, 10, 10},
               {3, "_92_K_LF", 10, 10, 10}},
              {40.5, 88}, {0.5, 23.5}, {0.5, 23.5, 40.5, 88}, s},
             {{{1, "_92_K_CC", 10}, {4, "", 10}, {5, "_95_K_LU3", 12, 14, 8}, {10, "_92_H_RF", 18},
               {9, "_92_JKM_LR", 18}},
              {0.5, 50}, {54.5, 72}, {0.5, 72}, longLoop},
         }}},
        {"M (1995-)",
         {{
             {{{1, "_92_J_CC", 10}, {4, "", 10}, {10, "_92_KM_RF", 12}, {11, "_92_JM_RO", 10}, {5, "", 10, 1, 1},
               {3, "_92_K_LF", 12, 10, 12}, {2, "_91_KL_EF", 20}, {0, "_91_K_AL", 8}, {9, "_92_JKM_LR", 16}},
              {0.5, 48}, {64, 101}, {0.5, 101}, s},
             {{{1, "_92_J_CC", 8}, {4, "", 10}, {11, "_92_JM_RO", 10}, {10, "_92_KM_RF", 10}, {5, "_95_M_LU", 16, 16, 1},
               {9, "_95_M_LR", 12}, {3, "_92_L_LF", 10, 9, 14}, {2, "_91_KL_EF", 11}, {0, "_91_K_AL", 10}},
              {66.5, 115}, {0.5, 51}, {0.5, 51, 66.5, 120}, shortLoop},
             {{{1, "_92_J_CC", 12}, {4, "", 12}, {11, "_92_JM_RO", 12}, {5, "_95_M_LU", 12, 16, 1},
               {9, "_95_M_LR", 16}, {3, "_92_L_LF", 10, 10, 12}, {2, "_91_KL_EF", 8}},
              {0.5, 47.5}, {48.5, 62, 80.5, 120}, {0.5, 51, 62.5, 120}, s},
             {{{1, "_92_J_CC", 12}, {4, "", 10}, {11, "_92_JM_RO", 12}, {5, "_95_M_LU", 12, 12, 16},
               {9, "_95_M_LR", 20}, {3, "_92_K_LF", 10, 10, 6}},
              {0.5, 50}, {58.5, 71, 94.5, 120}, {0.5, 71, 94.5, 120}, longLoop},
         }}},
        {"D (1995)",
         {{
             {{{1, "_95_D_CC", 6}, {8, "_95_D_CR", 8}, {5, "", 10, 1, 1}, {3, "_92_K_LF", 11, 11, 14},
               {2, "_91_KL_EF", 10}},
              {14.5, 60}, {0.5, 6}, {0.5, 6, 14.5, 60}, quickLoop},
             {{{1, "_95_D_CC", 8}, {8, "_95_D_CR", 10}, {5, "_95_K_LU1", 11, 11, 1}, {3, "_92_K_LF", 11, 10, 10}},
              {29.5, 60}, {0.5, 8}, {0.5, 8, 29.5, 60}, quickLoop},
             // The regional forecast's page arguments (12, 1) play no part.
             {{{4, "_92_L_CC", 12}, {5, "_95_M_LU", 12, 12, 1}, {10, "_92_KM_RF", 12, 12, 1}, {8, "_92_H_CR", 12}},
              {0.5, 48}, {}, {0.5, 48}, quickLoop},
             {{{5, "_95_D_LU3", 12, 12, 16}, {9, "_92_JKM_LR", 20}},
              {0.5, 34}, {}, {0.5, 34}, quickLoop},
         }}},
    };
    return table;
}

// Makes a fresh segment for each entry through the global prototype map, in table order. Layouts
// filled from the same sequence therefore share no segment objects. A key missing from the map
// (for example after ClearSegmentPrototypes has emptied it) makes CreateSegment throw
// std::out_of_range, and the segments already appended stay in the layout.
void AppendSequence(std::vector<std::shared_ptr<Segment>>& layout, const Sequence& sequence)
{
    for (const SegmentEntry& entry : sequence)
        layout.push_back(CreateSegment(SegmentPrototypes(), entry.key, entry.narration, entry.duration, entry.page2,
                                       entry.page3));
}

// The name goes to the Flavor constructor, and the same sequence is appended to every layout.
std::shared_ptr<Flavor> MakeOneRowFlavor(const OneRowFlavor& row)
{
    auto flavor = std::make_shared<Flavor>(row.name);
    // Only index 0 of the crawl and line times is set here; the other layouts keep whatever the
    // Flavor constructor gave them.
    flavor->m_crawlTimes[0] = row.crawl;
    flavor->m_ldlTimes[0] = row.ldlWithCrawl;
    flavor->m_ldlTimesNoCrawl[0] = row.ldlWithoutCrawl;
    // Layout 0 holds no Local Update, so the driver always plays it; layouts
    // 1 to 3 keep the constructor's Local Update before the sequence.
    for (auto& layout : flavor->m_layouts)
        AppendSequence(layout, row.segments);
    // Every layout gets its own copy of the six standard radar times.
    flavor->m_radarTimes.fill(StandardRadarTimes());
    return flavor;
}

// Each layout is filled completely from its row: radar, crawl and both line times, then the
// segments.
std::shared_ptr<Flavor> MakeLayoutFlavor(const LayoutFlavor& table)
{
    auto flavor = std::make_shared<Flavor>(table.name);
    for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
    {
        const LayoutRow& row = table.layouts[layout];
        flavor->m_radarTimes[layout] = row.radar;
        flavor->m_crawlTimes[layout] = row.crawl;
        flavor->m_ldlTimes[layout] = row.ldlWithCrawl;
        flavor->m_ldlTimesNoCrawl[layout] = row.ldlWithoutCrawl;
        // Empties the layout first, so the Local Update that the constructor puts into layouts 1
        // to 3 does not play ahead of the row's own sequence. Each layout then holds exactly the
        // entries of its row.
        flavor->m_layouts[layout].clear();
        AppendSequence(flavor->m_layouts[layout], row.segments);
    }
    return flavor;
}

} // namespace

// Built on first use and shared. 123, 164, 243, 283, 362 and 402 thirtieths become about 4.1,
// 5.47, 8.1, 9.43, 12.07 and 13.4 seconds.
const std::vector<double>& StandardRadarTimes()
{
    static const std::vector<double> times = Thirtieths({123, 164, 243, 283, 362, 402});
    return times;
}

// The result lists the 21 one-row flavors in table order, then the three layout flavors. Each call
// makes new Flavor objects with new segments, so callers may change them freely. Calls need the
// prototype map filled, or CreateSegment throws partway through.
std::vector<std::shared_ptr<Flavor>> GetBuiltInFlavors()
{
    std::vector<std::shared_ptr<Flavor>> flavors;
    for (const OneRowFlavor& row : OneRowFlavors())
        flavors.push_back(MakeOneRowFlavor(row));
    for (const LayoutFlavor& table : LayoutFlavors())
        flavors.push_back(MakeLayoutFlavor(table));
    return flavors;
}
