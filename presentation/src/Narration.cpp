// The narration catalogue and the narration start rule, volume and stop of
// Segment.
#include "presentation/Narration.h"

#include <mutex>
#include <vector>

#include <re2/re2.h>

#include "engine/Sound.h"
#include "locations/Song.h"
#include "presentation/Segment.h"

// Built once on the first call as a function-local static, whose first-call construction C++ makes
// thread-safe, and returned by reference for the rest of the process. Keys are narration ids and
// values their display names. Because it is a std::map, iterating it gives keys in sorted order
// with the empty id first; MatchNarrationChoices relies on that to produce sorted choice lists.
const std::map<std::string, std::string>& GetNarrationNames()
{
    // The empty id stands for no narration and reads "None". Every choice list gets its own empty
    // entry, and the matching skips this one so it is not added twice.
    static const std::map<std::string, std::string> names{
        {"", "None"},
        {"_90E_A_CC", "Early 90 A The Current Conditions"},
        {"_90E_A_CR", "Early 90 A The Current Radar"},
        {"_90E_A_LF", "Early 90 A The 36 Hour Forecast"},
        {"_90E_B_AL", "Early 90 B Special Regional Information"},
        {"_90E_B_CC", "Early 90 B The Current Conditions"},
        {"_90E_B_CR", "Early 90 B The Current Radar"},
        {"_90E_B_EF", "Early 90 B The Extended Forecast"},
        {"_90E_C_CR", "Early 90 C The Current Radar"},
        {"_90E_C_LF", "Early 90 C The 36 Hour Forecast"},
        {"_90E_C_RO", "Early 90 C The Current Conditions"},
        {"_90E_DFHKM_RF", "Early 90 D/F/H/K/M The Regional Forecast"},
        {"_90E_D_AL", "Early 90 D Special Regional Information"},
        {"_90E_D_CC", "Early 90 D The Current Conditions"},
        {"_90E_D_CR", "Early 90 D The Current Radar"},
        {"_90E_D_LF", "Early 90 D The 36 Hour Forecast"},
        {"_90E_E_CR", "Early 90 E The Current Radar"},
        {"_90E_E_LF", "Early 90 E The Five Day Forecast"},
        {"_90E_FH_CR", "Early 90 F/H The Current Radar"},
        {"_90E_F_CC", "Early 90 F The Current Conditions"},
        {"_90E_F_LF", "Early 90 F The 36 Hour Forecast"},
        {"_90E_HKM_LF", "Early 90 H/K/M The 36 Hour Forecast"},
        {"_90E_HM_AL", "Early 90 H/M Special Regional Information"},
        {"_90E_JM_CR", "Early 90 J/M The Current Radar"},
        {"_90E_JM_TF", "Early 90 J/M The forecast for cities nationwide"},
        {"_90E_J_AL", "Early 90 J Special Regional Information"},
        {"_90E_J_CC", "Early 90 J The Current Conditions"},
        {"_90E_J_EF", "Early 90 J The Extended Forecast"},
        {"_90E_J_LF", "Early 90 J The 36 Hour Forecast"},
        {"_90E_J_OL", "Early 90 J Your region's long range outlook"},
        {"_90E_J_RF", "Early 90 J The Regional Forecast"},
        {"_90E_K_AL", "Early 90 K Special Regional Information"},
        {"_90E_K_CC", "Early 90 K The Current Conditions"},
        {"_90E_K_CR", "Early 90 K The Current Radar"},
        {"_90E_K_EF", "Early 90 K The Extended Forecast"},
        {"_90L_D_CC", "Late 90 D But first... The Current Local Conditions"},
        {"_90L_D_CR", "Late 90 D The Current Radar"},
        {"_90L_D_LF", "Late 90 D Your Local 36 Hour Forecast"},
        {"_90L_D_RF", "Late 90 D Today's Regional Forecast"},
        {"_90L_E_CR", "Late 90 E The Current Radar"},
        {"_90L_E_EF", "Late 90 E The Extended Forecast"},
        {"_90L_E_LF", "Late 90 E But first... The 36 Hour Forecast"},
        {"_90L_F_CC", "Late 90 F But first... The Current Local Conditions"},
        {"_90L_F_CR", "Late 90 F The Current Radar"},
        {"_90L_F_LF", "Late 90 F Your Local 36 Hour Forecast"},
        {"_90L_F_RF", "Late 90 F Today's Regional Forecast"},
        {"_90L_H_AL", "Late 90 H Special Regional Information"},
        {"_90L_H_CR", "Late 90 H The Current Radar"},
        {"_90L_H_LF", "Late 90 H But first... The 36 Hour Forecast"},
        {"_90L_H_RF", "Late 90 H The Regional Forecast"},
        {"_90L_J7_CC", "Late 90 J7 But first... The Current Local Conditions"},
        {"_90L_J7_CR", "Late 90 J7 The Current Radar"},
        {"_90L_J7_EF", "Late 90 J7 The Extended Forecast"},
        {"_90L_J7_RF", "Late 90 J7 The Regional Forecast"},
        {"_90L_J7_TF", "Late 90 J7 The Forecast for Cities Nationwide"},
        {"_90L_JMN_AL", "Late 90 J/M/N Special Regional Information"},
        {"_90L_JMN_CR", "Late 90 J/M/N The Current Radar"},
        {"_90L_JMN_RF", "Late 90 J/M/N The Regional Forecast"},
        {"_90L_JMN_TF", "Late 90 J/M/N The Forecast for Cities Nationwide"},
        {"_90L_JN7_AL", "Late 90 N7 Special Regional Information"},
        {"_90L_JN7_LF", "Late 90 N7 Your Local 36 Hour Forecast"},
        {"_90L_JN7_OL", "Late 90 N7 Your Region's Long Range Outlook"},
        {"_90L_JN7_RO", "Late 90 N7 Current Regional Conditions"},
        {"_90L_JN_CC", "Late 90 J/N But first... The Current Local Conditions"},
        {"_90L_JN_EF", "Late 90 J/N The Extended Forecast"},
        {"_90L_JN_LF", "Late 90 J/N Your Local 36 Hour Forecast"},
        {"_90L_JN_OL", "Late 90 J/N Your Region's Long Range Outlook"},
        {"_90L_JN_RO", "Late 90 J/N Current Regional Conditions"},
        {"_90L_K7_AL", "Late 90 K7 Special Regional Information"},
        {"_90L_K7_CC", "Late 90 K7 But first... The Current Local Conditions"},
        {"_90L_K7_CR", "Late 90 K7 The Current Radar"},
        {"_90L_K7_EF", "Late 90 K7 The Extended Forecast"},
        {"_90L_K7_LF", "Late 90 K7 Your Local 36 Hour Forecast"},
        {"_90L_K7_RF", "Late 90 K7 The Regional Forecast"},
        {"_90L_K_AL", "Late 90 K Special Regional Information"},
        {"_90L_K_CC", "Late 90 K But first... The Current Local Conditions"},
        {"_90L_K_CR", "Late 90 K The Current Radar"},
        {"_90L_K_EF", "Late 90 K The Extended Forecast"},
        {"_90L_K_LF", "Late 90 K Your Local 36 Hour Forecast"},
        {"_90L_K_RF", "Late 90 K The Regional Forecast"},
        {"_90L_M7_AL", "Late 90 M7 Special Regional Information"},
        {"_90L_M7_CR", "Late 90 M7 The Current Radar"},
        {"_90L_M7_LF", "Late 90 M7 But first... 36 Hour Forecast"},
        {"_90L_M7_RF", "Late 90 M7 Today's Regional Forecast"},
        {"_90L_M7_TF", "Late 90 M7 Today's Forecast for Cities Nationwide"},
        {"_90L_M_LF", "Late 90 M Current Conditions (was incorrectly used)"},
        {"_90L_N7_CC", "Late 90 N7 But first... The Current Local Conditions"},
        {"_90L_N7_CR", "Late 90 N7 The Current Radar"},
        {"_90L_N7_EF", "Late 90 N7 The Extended Forecast"},
        {"_90L_N7_LF2", "Late 90 N7 Your Local 36 Hour Forecast (2)"},
        {"_90L_N7_RF", "Late 90 N7 Today's Regional Forecast"},
        {"_90L_N7_RO2", "Late 90 N7 Current Regional Conditions (2)"},
        {"_90L_N7_TF", "Late 90 N7 Today's Forecast for Cities Nationwide"},
        {"_91_DF_CC", "91 D/F But first... The Current Local Conditions"},
        {"_91_D_CR", "91 D The Current Radar"},
        {"_91_D_LF", "91 D Your Local 36 Hour Forecast"},
        {"_91_D_RF", "91 D Today's Regional Forecast"},
        {"_91_D_RF2", "91 D The Regional Forecast"},
        {"_91_E_CR", "91 E The Current Radar.. showing any local precipitation"},
        {"_91_E_EF", "91 E The Extended Forecast"},
        {"_91_E_LF", "91 E But first.. the 36 Hour Forecast"},
        {"_91_FJ_LF", "91 F/J Your Local 36 Hour Forecast"},
        {"_91_F_CR", "91 F The Current Radar"},
        {"_91_F_RF", "91 F Today's Regional Forecast"},
        {"_91_H_AL", "91 H Special Regional Information"},
        {"_91_H_CR", "91 H The Current Radar"},
        {"_91_H_LF", "91 H But first.. the 36 Hour Forecast"},
        {"_91_H_RF", "91 H The Regional Forecast"},
        {"_91_JM_TF", "91 J The forecast for cities nationwide"},
        {"_91_J_AL", "91 J Special Regional Information"},
        {"_91_J_CC", "91 J But first... The Current Local Conditions"},
        {"_91_J_CR", "91 J The Current Radar"},
        {"_91_J_EF", "91 J The Extended Forecast"},
        {"_91_J_OL", "91 J Your region's long range outlook"},
        {"_91_J_RF", "91 J The Regional Forecast"},
        {"_91_J_RO", "91 J Current Regional Conditions"},
        {"_91_KL_EF", "91 K/L The Extended Forecast"},
        {"_91_K_AL", "91 K Special Regional Information"},
        {"_91_K_CC", "91 K But first... The Current Local Conditions"},
        {"_91_K_CR", "91 K The Current Radar"},
        {"_91_K_LF", "91 K Your Local 36 Hour Forecast"},
        {"_91_K_RF", "91 K The Regional Forecast"},
        {"_91_L12_RF", "91 L 12/91 The Regional Forecast"},
        {"_91_LM8_RF", "91 L/M 8/91 The Regional Forecast"},
        {"_91_L_CC", "91 L But first... The Current Conditions"},
        {"_91_L_CR", "91 L The Current Radar"},
        {"_91_L_LF", "91 L Your Local 36 Hour Forecast"},
        {"_91_L_RF", "91 L 7/91 Today's Regional Forecast"},
        {"_91_M12_AL", "91 M 12/91 Special Regional Information"},
        {"_91_M12_RF", "91 M 12/91 The Regional Forecast"},
        {"_91_M12_TF", "91 M 12/91 The forecast for cities nationwide"},
        {"_91_M7_RF", "91 M 7/91 Today's Regional Forecast"},
        {"_91_M7_TF", "91 M 7/91 Today's forecast for cities nationwide"},
        {"_91_M8_RF", "91 M 8/91 The Regional Forecast"},
        {"_91_M8_TF", "91 M 8/91 The forecast for cities nationwide"},
        {"_91_M_AL", "91 M Special Regional Information"},
        {"_91_M_CR", "91 M The Current Radar"},
        {"_91_M_LF", "91 M But first.. The 36 Hour Forecast"},
        {"_91_N_AL", "91 N Special Regional Information"},
        {"_91_N_CC", "91 N But first... The Current Local Conditions"},
        {"_91_N_CR", "91 N The Current Radar"},
        {"_91_N_EF", "91 N The Extended Forecast"},
        {"_91_N_EF2", "91 N The Extended Forecast (2)"},
        {"_91_N_LF", "91 N Your Local 36 Hour Forecast"},
        {"_91_N_LF2", "91 N Your Local 36 Hour Forecast (2)"},
        {"_91_N_OL", "91 N Your region's long range outlook"},
        {"_91_N_RF", "91 N Today's Regional Forecast"},
        {"_91_N_RO", "91 N Current Regional Conditions"},
        {"_91_N_TF", "91 N The forecast for cities nationwide"},
        {"_92_DJL_RF", "92 J/L/94D The Regional Forecast"},
        {"_92_D_CC", "92 D But first... The Current Local Conditions"},
        {"_92_D_CR", "92 D The Current Local Radar"},
        {"_92_D_LF", "92 D Your Local 36 Hour Forecast from the NWS"},
        {"_92_D_RF", "92 D Today's Regional Forecast"},
        {"_92_E_CR", "92 E The Current Local Radar"},
        {"_92_E_EF", "92 E The Extended Forecast"},
        {"_92_E_LF", "92 E But first.. The 36 Hour Forecast from the NWS"},
        {"_92_H_AL", "92 H Special Regional Information"},
        {"_92_H_AL2", "92 H Special Regional Information (2)"},
        {"_92_H_CR", "92 H The Current Local Radar"},
        {"_92_H_LF", "92 H But first... The 36 Hour Forecast from the NWS"},
        {"_92_H_RF", "92 H The Regional Forecast"},
        {"_92_H_RF2", "92 H The Regional Forecast (2)"},
        {"_92_J8L_CR", "92 J 8/92; L 11/92 The Current Local Radar"},
        {"_92_J8_OL", "92 J 8/92 Your region's long range outlook"},
        {"_92_JKM_LR", "92 J/K/M Your Local Radar"},
        {"_92_JL_TF", "92 J/L The forecast for cities nationwide"},
        {"_92_JL_TF2", "92 J/L The forecast for cities nationwide (2)"},
        {"_92_JM_AL", "92 J/M Special Regional Information"},
        {"_92_JM_LF", "92 J/M Your Local 36 Hour Forecast from the NWS"},
        {"_92_JM_RO", "92 J/M Current Regional Conditions"},
        {"_92_J_CC", "92 J But first... The Current Local Conditions"},
        {"_92_J_EF", "92 J The Extended Forecast"},
        {"_92_K8_AL", "92 K 8/92 Special Regional Information"},
        {"_92_K8_CR", "92 K 8/92 The Current Local Radar"},
        {"_92_KM_RF", "92 K/M The Regional Forecast"},
        {"_92_K_CC", "92 K But first... The Current Local Conditions"},
        {"_92_K_EF", "92 K The Extended Forecast"},
        {"_92_K_LF", "92 K Your Local 36 Hour Forecast from the NWS"},
        {"_92_K_RO", "92 K Regional Conditions"},
        {"_92_K_RO2", "92 K Regional Conditions (2)"},
        {"_92_L8_CR", "92 L 8/92 The Current Local Radar"},
        {"_92_L8_EF", "92 L 8/92 The Extended Forecast"},
        {"_92_L8_RF", "92 L 8/92 Today's Regional Forecast"},
        {"_92_L8_RF2", "92 L 8/92 The Regional Forecast"},
        {"_92_L_CC", "92 L But first... The Current Conditions"},
        {"_92_L_LF", "92 L Your Local 36 Hour Forecast from the NWS"},
        {"_92_M8_AL", "92 M 8/92 Special Regional Information"},
        {"_92_M8_CR", "92 M 8/92 The Current Local Radar"},
        {"_92_M8_LF", "92 M 8/92 But first.. The 36 Hour Forecast from the NWS"},
        {"_92_M8_RF", "92 M 8/92 The Regional Forecast"},
        {"_92_M8_TF", "92 M 8/92 The forecast for cities nationwide"},
        {"_92_M_EF", "92 M The Extended Forecast"},
        {"_92_M_OL", "92 M Your region's long range outlook"},
        {"_95_D_CC", "U95 D The Current Local Conditions"},
        {"_95_D_CR", "U95 D The Current Radar"},
        {"_95_D_LU3", "U95 D Local Update (3 LU screens)"},
        {"_95_K_LR1", "U95 K Local Radar (2 LU screens)"},
        {"_95_K_LU1", "U95 K Local Update (1 LU screen)"},
        {"_95_K_LU2", "U95 K Local Update (2 LU screens)"},
        {"_95_K_LU3", "U95 K Local Update (3 LU screens)"},
        {"_95_M_LR", "U95 M Local Radar"},
        {"_95_M_LU", "U95 M Local Update (All LU screens)"},
    };
    // The reference stays valid for the whole process, so callers may keep it.
    return names;
}

namespace
{

// The catalogue ids of one kind code, with the empty id first. Unanchored at
// the front, anchored at the end: the code must close the id, optionally
// followed by one digit ("_91_N_LF2" is an LF narration).
std::vector<std::string> MatchNarrationChoices(const std::string& kindCode)
{
    // The kind code is quoted, so any regex character in it matches literally. For "LF" the
    // pattern is an underscore, LF, at most one digit and then the end. "_91_N_LF" and "_91_N_LF2"
    // match, but "_92_JKM_LR" does not. The leading underscore keeps a shorter code from matching
    // the tail of a longer one: "F" does not match "_91_N_LF", because the character before that F
    // is L, not an underscore.
    const RE2 pattern("_" + RE2::QuoteMeta(kindCode) + "\\d{0,1}$");
    // The empty id is put first, so "no narration" always heads the list, even when nothing in the
    // catalogue matches.
    std::vector<std::string> choices{std::string()};
    // Matches come out in the catalogue's sorted key order, so each kind's list is sorted after
    // its leading empty entry.
    for (const auto& entry : GetNarrationNames())
    {
        // The catalogue's empty key is skipped because the list already begins with one.
        if (!entry.first.empty() && RE2::PartialMatch(entry.first, pattern))
            choices.push_back(entry.first);
    }
    return choices;
}

} // namespace

// Choices are appended, never replaced. Calling it for two kinds gives one list after the other,
// and each brings its own leading empty id.
void Segment::AddNarrationChoices(const std::string& kindCode)
{
    // Every segment constructor asks, and a profile holds hundreds of
    // segments: each kind's list is matched against the constant catalogue
    // once per process.
    static std::mutex mutex;
    // The cache holds one list per kind code, including codes that matched nothing, so those also
    // skip the regex the next time.
    static std::map<std::string, std::vector<std::string>> byKind;
    // The lock covers the lookup, any insertion and the copy below, so concurrent callers never
    // see a half-built list and share one match per kind.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = byKind.find(kindCode);
    // emplace returns an iterator and insertion flag pair; the iterator points at the newly stored
    // list. Map iterators stay valid when later kinds are added.
    if (found == byKind.end())
        found = byKind.emplace(kindCode, MatchNarrationChoices(kindCode)).first;
    // The cached list is copied onto the end of this segment's choices while the lock is still
    // held.
    m_narrationChoices.insert(m_narrationChoices.end(), found->second.begin(), found->second.end());
}

// Meant to be called repeatedly; it starts the sound at most once per segment because
// m_narrationStarted is checked first and set on success.
void Segment::StartNarrationIfDue()
{
    // Nothing plays when narration is turned off globally or for this segment, when no sound is
    // loaded, or when it already started.
    if (m_narrationStarted || !AllowNarration || m_noNarration || !m_narrationSound)
        return;
    // Missing narration settings count as narration disabled.
    if (NarrationSettings == nullptr || NarrationSettings->m_narrationEnabled == 0)
        return;
    const double startAfter = static_cast<double>(narration_rule::StartAfter);
    // Both bounds are exclusive: at exactly StartAfter, or at StartAfter plus StartWindow, nothing
    // starts. The check is written negated, so a NaN elapsed time also returns.
    if (!(m_elapsed > startAfter && m_elapsed - startAfter < narration_rule::StartWindow))
        return;
    // The sound's length is divided by 1000, so 4250 becomes 4.25 seconds, in the same unit as
    // m_elapsed.
    const double length = static_cast<double>(m_narrationSound->GetLength()) / 1000.0;
    // The whole narration plus EndMargin must fit in the time still showing; otherwise it is
    // skipped, not cut off. For an NWS_Segment the showing time is its summed page total. Like the
    // window check, the test is negated so a NaN comparison also returns.
    if (!(GetShowingDuration() > m_elapsed + length + narration_rule::EndMargin))
        return;

    // The flag is set before Play, so even if the sound fails to play, no later call tries again.
    m_narrationStarted = true;
    // The volume is the settings' narration volume times the global scale, the same product
    // SetNarrationVolume applies.
    m_narrationSound->SetVolume(NarrationSettings->m_narrationVolume * NarrationVolumeScale);
    m_narrationSound->Play();
}

void Segment::StopNarration()
{
    // Stopping leaves m_narrationStarted set, so StartNarrationIfDue will not start this segment's
    // narration again.
    if (m_narrationSound)
        m_narrationSound->Stop();
}

void Segment::SetNarrationVolume(float scale)
{
    // The scale is kept for narrations started later, since StartNarrationIfDue multiplies it in.
    NarrationVolumeScale = scale;
    // A sound already loaded is adjusted at once when settings exist; without settings only the
    // scale is stored.
    if (m_narrationSound && NarrationSettings != nullptr)
        m_narrationSound->SetVolume(scale * NarrationSettings->m_narrationVolume);
}
