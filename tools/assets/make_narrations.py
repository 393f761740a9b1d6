#!/usr/bin/python3
"""Makes the sounds of the asset archive's Audio folder: the 202 narrations and
the warning beep "warn", as Ogg Vorbis files in assets/audio/<name>.ogg.

Every narration is synthesised speech made here; nothing is recorded or taken
from elsewhere. The beep is two synthesised tones.

Speech comes from RHVoice and its English voices, which Debian ships in its
non-free section. To install them on Debian 12 (bookworm), as root: add
the "non-free" component to the Debian entry of the apt sources (a copy of
the existing bookworm entry in /etc/apt/sources.list.d/ with
"Components: non-free"), then

  apt-get update
  apt-get install -y rhvoice rhvoice-english sox

Only the voices Alan, Bdl, Clb and Slt are used: their data is under
LGPL-2.1+ (see /usr/share/doc/rhvoice-english/copyright). The other two
English voices of the package (Evgeniy-Eng, Lyubov) are CC-BY-NC-ND and are
not used.

The clips are committed; the build and CI only pack them and never run this
tool. Run it again after changing a text or a voice:

  /usr/bin/python3 tools/assets/make_narrations.py            # every sound
  /usr/bin/python3 tools/assets/make_narrations.py _91_N_LF2  # some only
  /usr/bin/python3 tools/assets/make_narrations.py --report   # measure outputs

What each clip says: the words of its display name in the narration
catalogue, without the era, the recording-set letters, dates and the notes in
parentheses ("36" is spoken "thirty-six"); the local update clips say a line
of our own. Each recording set (the letters between era and kind in the id,
e.g. "K7" in "_90L_K7_CR") has its own announcer: one voice at its own pitch,
pace, tone colour and formant scale (VOICES). Each era (the part before the
set: Early 90, Late 90, 91, 92, U95) has voice settings of its own (ERAS): a
pitch, a pace and a formant scale that every announcer takes on in that era,
and the sound of that era's studio. So an announcer who recorded a line in
several eras is heard in each era with another voice, and no two clips are
the same recording. A second take ("(2)" in the display name) is spoken by
the same announcer with another delivery: slower, a little higher, with a
pause inside the line. The long-range outlook lines ("OL") are the clearest
of all: spoken by the clearest voices near their own pitch and pace, without
formant shift or tone colour.

Processing, with sox: trim leading and trailing silence (keeping the release
of a closing consonant), level the speech with a gentle compander, set the
loudness (RMS about -17 dBFS, peaks at most -1.5 dBFS), speed up with "tempo"
(pitch kept) any line that would not fit in MAX_SECONDS, then write mono
22.05 kHz Ogg Vorbis at quality 3.

How clear the lines are can be measured with Debian's pocketsphinx
(apt-get install python3-pocketsphinx pocketsphinx-en-us): --clarity
recognises every clip's sounds and prints the phone error rate against the
pronouncing dictionary, and its excess over the same words read plainly, by
kind and era (lower is clearer).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULT_OUT = os.path.join(REPO, "assets", "audio")

# sox in repeatable mode: fixed dither seed and stream serial, so that
# the same inputs give the same files.
SOX = ["sox", "-R"]

SAMPLE_RATE = 22050
QUALITY = 3
# The screens start a narration only when it ends half a second before the
# screen does; every clip stays under 4.5 s. Lines longer than this are sped up.
MAX_SECONDS = 4.3
LEAD_SILENCE = 0.03
TAIL_SILENCE = 0.08
# Silence trimming: the level and the length of sound that count as speech.
# Low and short enough that the faint release of a closing stop (the "k" of
# "outlook", the "t" of "forecast") stays in the clip.
TRIM_LEVEL = "-60d"
TRIM_SPAN = "0.008"
TARGET_RMS_DB = -17.0
PEAK_LIMIT_DB = -1.5

# Tone colours: sox equaliser settings that set announcers of one voice apart.
COLOURS = {
    "flat": [],
    "warm": ["bass", "+4", "treble", "-2"],
    "bright": ["bass", "-2", "treble", "+4"],
}

# Recording set -> (RHVoice voice, pitch %, rate %, colour, formants %).
# Single letters are the announcers; a digit after a letter is the same
# announcer at another date (a shade different); groups of letters are shared
# recordings with an announcer of their own. "formants" scales the voice's
# formants without touching its pitch or pace (above 100: a smaller, brighter
# speaker; below: a larger one), so that announcers of one voice sound like
# different people. Every entry must differ from every other. The announcers
# of the long-range outlook (J, J8, JN, JN7, M, N) speak with Bdl or Slt,
# the two voices that say "outlook" most clearly.
VOICES = {
    "A": ("bdl", 88, 96, "warm", 96),
    "B": ("slt", 96, 98, "flat", 100),
    "C": ("alan", 100, 96, "flat", 100),
    "D": ("bdl", 100, 100, "flat", 100),
    "E": ("clb", 96, 96, "flat", 100),
    "F": ("alan", 112, 104, "bright", 104),
    "H": ("slt", 86, 94, "warm", 96),
    "J": ("bdl", 114, 106, "bright", 104),
    "K": ("clb", 108, 102, "bright", 100),
    "L": ("alan", 90, 92, "warm", 96),
    "M": ("slt", 110, 106, "bright", 104),
    "N": ("bdl", 84, 98, "warm", 94),
    "J7": ("bdl", 118, 100, "bright", 100),
    "J8": ("bdl", 110, 110, "flat", 106),
    "K7": ("clb", 112, 96, "bright", 104),
    "K8": ("clb", 104, 108, "flat", 106),
    "L8": ("alan", 94, 98, "warm", 100),
    "L12": ("alan", 86, 96, "flat", 94),
    "M7": ("slt", 114, 100, "bright", 100),
    "M8": ("slt", 106, 102, "flat", 104),
    "M12": ("slt", 118, 104, "warm", 96),
    "N7": ("clb", 82, 92, "warm", 94),
    "DF": ("bdl", 94, 104, "flat", 106),
    "DFHKM": ("bdl", 106, 94, "warm", 94),
    "DJL": ("bdl", 96, 92, "bright", 96),
    "FH": ("alan", 106, 98, "warm", 106),
    "FJ": ("alan", 118, 100, "flat", 96),
    "HKM": ("slt", 92, 102, "bright", 94),
    "HM": ("slt", 100, 108, "warm", 104),
    "J8L": ("bdl", 122, 96, "flat", 96),
    "JKM": ("alan", 84, 102, "bright", 104),
    "JL": ("bdl", 108, 96, "warm", 100),
    "JM": ("slt", 92, 110, "bright", 100),
    "JMN": ("clb", 92, 104, "flat", 94),
    "JN": ("bdl", 104, 112, "warm", 106),
    "JN7": ("slt", 98, 104, "flat", 100),
    "KL": ("clb", 100, 110, "warm", 104),
    "KM": ("clb", 116, 100, "flat", 96),
    "LM8": ("alan", 96, 106, "bright", 94),
}

# Era -> (pitch %, rate %, formants %, studio). Every announcer's own
# settings are scaled by those of the era the clip belongs to, and the
# era's studio (a sox equaliser, applied after the announcer's colour) sets
# the recordings of one era apart from those of another.
ERAS = {
    "90E": (95, 94, 97, ["lowpass", "7200", "bass", "+2"]),
    "90L": (100, 100, 100, []),
    "91": (104, 97, 102, ["treble", "+2"]),
    "92": (97, 103, 101, ["bass", "-1", "treble", "+1"]),
    "95": (107, 104, 99, ["highpass", "110", "treble", "+3"]),
}

# A second take: the same announcer, slower and a little higher, with the
# pause of its text (a comma) inside the line.
TAKE_TWO_RATE = 0.92
TAKE_TWO_PITCH = 6

# Kinds spoken for clarity first: the long-range outlook is the one line
# whose last word carries all its meaning. Its pitch and pace keep only a
# quarter of their distance from the voice's own (100 %): the synthesiser is
# clearest near its natural pace, and slowing it further blurs the words
# rather than sharpening them. No formant shift and no tone colour; the
# era's studio stays, so that eras still differ.
CLEAR_KINDS = {"OL"}
CLEAR_PULL = 0.25
# Words the synthesiser says more clearly when spelt otherwise: run together,
# "outlook" loses its first vowel and comes out much like "of woke"; as two
# words each syllable keeps its own stress.
SAID_AS = {"outlook": "out look"}

# Narration id -> spoken text, in archive order. For a second take the text
# carries a comma where the announcer pauses; the words stay those of the
# display name.
CLIPS = [
    ("_90E_A_CC", "The Current Conditions"),
    ("_90E_A_CR", "The Current Radar"),
    ("_90E_A_LF", "The thirty-six Hour Forecast"),
    ("_90E_B_AL", "Special Regional Information"),
    ("_90E_B_CC", "The Current Conditions"),
    ("_90E_B_CR", "The Current Radar"),
    ("_90E_B_EF", "The Extended Forecast"),
    ("_90E_C_CR", "The Current Radar"),
    ("_90E_C_LF", "The thirty-six Hour Forecast"),
    ("_90E_C_RO", "The Current Conditions"),
    ("_90E_DFHKM_RF", "The Regional Forecast"),
    ("_90E_D_AL", "Special Regional Information"),
    ("_90E_D_CC", "The Current Conditions"),
    ("_90E_D_CR", "The Current Radar"),
    ("_90E_D_LF", "The thirty-six Hour Forecast"),
    ("_90E_E_CR", "The Current Radar"),
    ("_90E_E_LF", "The Five Day Forecast"),
    ("_90E_FH_CR", "The Current Radar"),
    ("_90E_F_CC", "The Current Conditions"),
    ("_90E_F_LF", "The thirty-six Hour Forecast"),
    ("_90E_HKM_LF", "The thirty-six Hour Forecast"),
    ("_90E_HM_AL", "Special Regional Information"),
    ("_90E_JM_CR", "The Current Radar"),
    ("_90E_JM_TF", "The forecast for cities nationwide"),
    ("_90E_J_AL", "Special Regional Information"),
    ("_90E_J_CC", "The Current Conditions"),
    ("_90E_J_EF", "The Extended Forecast"),
    ("_90E_J_LF", "The thirty-six Hour Forecast"),
    ("_90E_J_OL", "Your region's long range outlook"),
    ("_90E_J_RF", "The Regional Forecast"),
    ("_90E_K_AL", "Special Regional Information"),
    ("_90E_K_CC", "The Current Conditions"),
    ("_90E_K_CR", "The Current Radar"),
    ("_90E_K_EF", "The Extended Forecast"),
    ("_90L_D_CC", "But first... The Current Local Conditions"),
    ("_90L_D_CR", "The Current Radar"),
    ("_90L_D_LF", "Your Local thirty-six Hour Forecast"),
    ("_90L_D_RF", "Today's Regional Forecast"),
    ("_90L_E_CR", "The Current Radar"),
    ("_90L_E_EF", "The Extended Forecast"),
    ("_90L_E_LF", "But first... The thirty-six Hour Forecast"),
    ("_90L_F_CC", "But first... The Current Local Conditions"),
    ("_90L_F_CR", "The Current Radar"),
    ("_90L_F_LF", "Your Local thirty-six Hour Forecast"),
    ("_90L_F_RF", "Today's Regional Forecast"),
    ("_90L_H_AL", "Special Regional Information"),
    ("_90L_H_CR", "The Current Radar"),
    ("_90L_H_LF", "But first... The thirty-six Hour Forecast"),
    ("_90L_H_RF", "The Regional Forecast"),
    ("_90L_J7_CC", "But first... The Current Local Conditions"),
    ("_90L_J7_CR", "The Current Radar"),
    ("_90L_J7_EF", "The Extended Forecast"),
    ("_90L_J7_RF", "The Regional Forecast"),
    ("_90L_J7_TF", "The Forecast for Cities Nationwide"),
    ("_90L_JMN_AL", "Special Regional Information"),
    ("_90L_JMN_CR", "The Current Radar"),
    ("_90L_JMN_RF", "The Regional Forecast"),
    ("_90L_JMN_TF", "The Forecast for Cities Nationwide"),
    ("_90L_JN7_AL", "Special Regional Information"),
    ("_90L_JN7_LF", "Your Local thirty-six Hour Forecast"),
    ("_90L_JN7_OL", "Your Region's Long Range Outlook"),
    ("_90L_JN7_RO", "Current Regional Conditions"),
    ("_90L_JN_CC", "But first... The Current Local Conditions"),
    ("_90L_JN_EF", "The Extended Forecast"),
    ("_90L_JN_LF", "Your Local thirty-six Hour Forecast"),
    ("_90L_JN_OL", "Your Region's Long Range Outlook"),
    ("_90L_JN_RO", "Current Regional Conditions"),
    ("_90L_K7_AL", "Special Regional Information"),
    ("_90L_K7_CC", "But first... The Current Local Conditions"),
    ("_90L_K7_CR", "The Current Radar"),
    ("_90L_K7_EF", "The Extended Forecast"),
    ("_90L_K7_LF", "Your Local thirty-six Hour Forecast"),
    ("_90L_K7_RF", "The Regional Forecast"),
    ("_90L_K_AL", "Special Regional Information"),
    ("_90L_K_CC", "But first... The Current Local Conditions"),
    ("_90L_K_CR", "The Current Radar"),
    ("_90L_K_EF", "The Extended Forecast"),
    ("_90L_K_LF", "Your Local thirty-six Hour Forecast"),
    ("_90L_K_RF", "The Regional Forecast"),
    ("_90L_M7_AL", "Special Regional Information"),
    ("_90L_M7_CR", "The Current Radar"),
    ("_90L_M7_LF", "But first... thirty-six Hour Forecast"),
    ("_90L_M7_RF", "Today's Regional Forecast"),
    ("_90L_M7_TF", "Today's Forecast for Cities Nationwide"),
    ("_90L_M_LF", "Current Conditions"),
    ("_90L_N7_CC", "But first... The Current Local Conditions"),
    ("_90L_N7_CR", "The Current Radar"),
    ("_90L_N7_EF", "The Extended Forecast"),
    ("_90L_N7_LF2", "Your Local, thirty-six Hour Forecast"),
    ("_90L_N7_RF", "Today's Regional Forecast"),
    ("_90L_N7_RO2", "Current, Regional Conditions"),
    ("_90L_N7_TF", "Today's Forecast for Cities Nationwide"),
    ("_91_DF_CC", "But first... The Current Local Conditions"),
    ("_91_D_CR", "The Current Radar"),
    ("_91_D_LF", "Your Local thirty-six Hour Forecast"),
    ("_91_D_RF", "Today's Regional Forecast"),
    ("_91_D_RF2", "The Regional Forecast"),
    ("_91_E_CR", "The Current Radar.. showing any local precipitation"),
    ("_91_E_EF", "The Extended Forecast"),
    ("_91_E_LF", "But first.. the thirty-six Hour Forecast"),
    ("_91_FJ_LF", "Your Local thirty-six Hour Forecast"),
    ("_91_F_CR", "The Current Radar"),
    ("_91_F_RF", "Today's Regional Forecast"),
    ("_91_H_AL", "Special Regional Information"),
    ("_91_H_CR", "The Current Radar"),
    ("_91_H_LF", "But first.. the thirty-six Hour Forecast"),
    ("_91_H_RF", "The Regional Forecast"),
    ("_91_JM_TF", "The forecast for cities nationwide"),
    ("_91_J_AL", "Special Regional Information"),
    ("_91_J_CC", "But first... The Current Local Conditions"),
    ("_91_J_CR", "The Current Radar"),
    ("_91_J_EF", "The Extended Forecast"),
    ("_91_J_OL", "Your region's long range outlook"),
    ("_91_J_RF", "The Regional Forecast"),
    ("_91_J_RO", "Current Regional Conditions"),
    ("_91_KL_EF", "The Extended Forecast"),
    ("_91_K_AL", "Special Regional Information"),
    ("_91_K_CC", "But first... The Current Local Conditions"),
    ("_91_K_CR", "The Current Radar"),
    ("_91_K_LF", "Your Local thirty-six Hour Forecast"),
    ("_91_K_RF", "The Regional Forecast"),
    ("_91_L12_RF", "The Regional Forecast"),
    ("_91_LM8_RF", "The Regional Forecast"),
    ("_91_L_CC", "But first... The Current Conditions"),
    ("_91_L_CR", "The Current Radar"),
    ("_91_L_LF", "Your Local thirty-six Hour Forecast"),
    ("_91_L_RF", "Today's Regional Forecast"),
    ("_91_M12_AL", "Special Regional Information"),
    ("_91_M12_RF", "The Regional Forecast"),
    ("_91_M12_TF", "The forecast for cities nationwide"),
    ("_91_M7_RF", "Today's Regional Forecast"),
    ("_91_M7_TF", "Today's forecast for cities nationwide"),
    ("_91_M8_RF", "The Regional Forecast"),
    ("_91_M8_TF", "The forecast for cities nationwide"),
    ("_91_M_AL", "Special Regional Information"),
    ("_91_M_CR", "The Current Radar"),
    ("_91_M_LF", "But first.. The thirty-six Hour Forecast"),
    ("_91_N_AL", "Special Regional Information"),
    ("_91_N_CC", "But first... The Current Local Conditions"),
    ("_91_N_CR", "The Current Radar"),
    ("_91_N_EF", "The Extended Forecast"),
    ("_91_N_EF2", "The Extended, Forecast"),
    ("_91_N_LF", "Your Local thirty-six Hour Forecast"),
    ("_91_N_LF2", "Your Local, thirty-six Hour Forecast"),
    ("_91_N_OL", "Your region's long range outlook"),
    ("_91_N_RF", "Today's Regional Forecast"),
    ("_91_N_RO", "Current Regional Conditions"),
    ("_91_N_TF", "The forecast for cities nationwide"),
    ("_92_DJL_RF", "The Regional Forecast"),
    ("_92_D_CC", "But first... The Current Local Conditions"),
    ("_92_D_CR", "The Current Local Radar"),
    ("_92_D_LF", "Your Local thirty-six Hour Forecast from the NWS"),
    ("_92_D_RF", "Today's Regional Forecast"),
    ("_92_E_CR", "The Current Local Radar"),
    ("_92_E_EF", "The Extended Forecast"),
    ("_92_E_LF", "But first.. The thirty-six Hour Forecast from the NWS"),
    ("_92_H_AL", "Special Regional Information"),
    ("_92_H_AL2", "Special, Regional Information"),
    ("_92_H_CR", "The Current Local Radar"),
    ("_92_H_LF", "But first... The thirty-six Hour Forecast from the NWS"),
    ("_92_H_RF", "The Regional Forecast"),
    ("_92_H_RF2", "The Regional, Forecast"),
    ("_92_J8L_CR", "The Current Local Radar"),
    ("_92_J8_OL", "Your region's long range outlook"),
    ("_92_JKM_LR", "Your Local Radar"),
    ("_92_JL_TF", "The forecast for cities nationwide"),
    ("_92_JL_TF2", "The forecast, for cities nationwide"),
    ("_92_JM_AL", "Special Regional Information"),
    ("_92_JM_LF", "Your Local thirty-six Hour Forecast from the NWS"),
    ("_92_JM_RO", "Current Regional Conditions"),
    ("_92_J_CC", "But first... The Current Local Conditions"),
    ("_92_J_EF", "The Extended Forecast"),
    ("_92_K8_AL", "Special Regional Information"),
    ("_92_K8_CR", "The Current Local Radar"),
    ("_92_KM_RF", "The Regional Forecast"),
    ("_92_K_CC", "But first... The Current Local Conditions"),
    ("_92_K_EF", "The Extended Forecast"),
    ("_92_K_LF", "Your Local thirty-six Hour Forecast from the NWS"),
    ("_92_K_RO", "Regional Conditions"),
    ("_92_K_RO2", "Regional, Conditions"),
    ("_92_L8_CR", "The Current Local Radar"),
    ("_92_L8_EF", "The Extended Forecast"),
    ("_92_L8_RF", "Today's Regional Forecast"),
    ("_92_L8_RF2", "The Regional Forecast"),
    ("_92_L_CC", "But first... The Current Conditions"),
    ("_92_L_LF", "Your Local thirty-six Hour Forecast from the NWS"),
    ("_92_M8_AL", "Special Regional Information"),
    ("_92_M8_CR", "The Current Local Radar"),
    ("_92_M8_LF", "But first.. The thirty-six Hour Forecast from the NWS"),
    ("_92_M8_RF", "The Regional Forecast"),
    ("_92_M8_TF", "The forecast for cities nationwide"),
    ("_92_M_EF", "The Extended Forecast"),
    ("_92_M_OL", "Your region's long range outlook"),
    ("_95_D_CC", "The Current Local Conditions"),
    ("_95_D_CR", "The Current Radar"),
    ("_95_D_LU3", "Now, here's your Local Update"),
    ("_95_K_LR1", "Local Radar"),
    ("_95_K_LU1", "Here's a quick Local Update"),
    ("_95_K_LU2", "Stay with us for your Local Update"),
    ("_95_K_LU3", "Coming up now, your Local Update"),
    ("_95_M_LR", "Local Radar"),
    ("_95_M_LU", "And now, your Local Update"),
]

# Second takes: "(2)" in their display names.
TAKE_TWO = {
    "_90L_N7_LF2", "_90L_N7_RO2", "_91_N_EF2", "_91_N_LF2",
    "_92_H_AL2", "_92_H_RF2", "_92_JL_TF2", "_92_K_RO2",
}

WARN_NAME = "warn"


def id_parts(clip_id):
    """(era, recording set, kind) of a narration id: "_90L_K7_CR2" ->
    ("90L", "K7", "CR")."""
    parts = clip_id.split("_")
    if len(parts) != 4 or parts[0] != "" or len(parts[3]) < 2:
        raise ValueError("not a narration id: " + clip_id)
    return parts[1], parts[2], parts[3][:2]


def recording_set(clip_id):
    """The recording-set letters of a narration id: "_90L_K7_CR" -> "K7"."""
    return id_parts(clip_id)[1]


def clip_settings(clip_id):
    """(voice, pitch %, rate %, colour, formants %, studio) of one clip: its
    announcer in its era, with the delivery of its take and its kind."""
    era, token, kind = id_parts(clip_id)
    voice, pitch, rate, colour, formants = VOICES[token]
    era_pitch, era_rate, era_formants, studio = ERAS[era]
    pitch = pitch * era_pitch / 100.0
    rate = rate * era_rate / 100.0
    formants = formants * era_formants / 100.0
    if clip_id in TAKE_TWO:
        rate *= TAKE_TWO_RATE
        pitch += TAKE_TWO_PITCH
    if kind in CLEAR_KINDS:
        rate = 100 + (rate - 100) * CLEAR_PULL
        pitch = 100 + (pitch - 100) * CLEAR_PULL
        formants = 100
        colour = "flat"
    return voice, round(pitch), round(rate), colour, round(formants), tuple(studio)


def speakable(text):
    """The text as handed to the synthesiser: ".." becomes an ellipsis, the
    words of SAID_AS are spelt as said, and the line ends with a full stop, so
    that every line closes alike."""
    text = re.sub(r"(?<!\.)\.\.(?!\.)", "...", text)
    for word, said in SAID_AS.items():
        text = re.sub(r"\b%s\b" % word, said, text, flags=re.IGNORECASE)
    if not text.endswith((".", "!", "?")):
        text += "."
    return text


def check_tables():
    ids = [clip_id for clip_id, _ in CLIPS]
    if len(ids) != 202 or len(set(ids)) != len(ids):
        raise SystemExit("CLIPS must hold 202 distinct narration ids")
    missing = sorted({recording_set(i) for i in ids} - set(VOICES))
    if missing:
        raise SystemExit("no voice for recording sets: " + ", ".join(missing))
    missing = sorted({id_parts(i)[0] for i in ids} - set(ERAS))
    if missing:
        raise SystemExit("no settings for eras: " + ", ".join(missing))
    if len(set(VOICES.values())) != len(VOICES):
        raise SystemExit("two recording sets share one announcer")
    if len({e[:3] for e in ERAS.values()}) != len(ERAS):
        raise SystemExit("two eras share one set of voice settings")
    if not TAKE_TWO <= set(ids):
        raise SystemExit("TAKE_TWO names an unknown id")
    # Equal settings and equal words would make two entries one recording.
    made = {}
    for clip_id, text in CLIPS:
        key = (clip_settings(clip_id), speakable(text))
        if key in made:
            raise SystemExit("%s and %s would be the same recording" % (made[key], clip_id))
        made[key] = clip_id
    for (voice, _, _, colour, formants, _), _ in made:
        if not 90 <= formants <= 110:
            raise SystemExit("formant shifts beyond 10% sound broken")
        if colour not in COLOURS:
            raise SystemExit("unknown colour " + colour)
        if not os.path.isdir(os.path.join("/usr/share/RHVoice/voices", voice)):
            raise SystemExit("RHVoice voice '%s' is not installed (see this tool's header)" % voice)


def run(cmd, **kwargs):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, **kwargs)


def duration(path):
    return float(run(["soxi", "-D", path]).stdout.strip())


def levels(path):
    """(peak dBFS, RMS dBFS) of a sound file."""
    out = run(SOX + [path, "-n", "stats"]).stderr
    peak = rms = None
    for line in out.splitlines():
        if line.startswith("Pk lev dB"):
            peak = float(line.split()[-1])
        elif line.startswith("RMS lev dB"):
            rms = float(line.split()[-1])
    if peak is None or rms is None:
        raise RuntimeError("cannot measure " + path)
    return peak, rms


def make_clip(clip_id, text, out_dir, work):
    return make_recording(clip_id, text, clip_settings(clip_id),
                          os.path.join(out_dir, clip_id + ".ogg"), work)


def make_recording(name, text, settings, out, work):
    """Speaks text with settings (see clip_settings) into the Ogg file out;
    returns how much it had to be sped up to fit."""
    voice, pitch, rate, colour, formants, studio = settings
    # The formant shift plays the speech faster by the formant factor (as a
    # tape would), which raises pitch and pace alike; the synthesiser speaks
    # lower and slower by the same factor beforehand.
    factor = formants / 100.0
    pitch = round(pitch / factor)
    rate = round(rate / factor)
    raw = os.path.join(work, name + "-raw.wav")
    shaped = os.path.join(work, name + "-shaped.wav")

    run(["RHVoice-test", "-p", voice, "-t", str(pitch), "-r", str(rate), "-o", raw],
        input=speakable(text))

    # Trim the synthesiser's silence at both ends, colour, level.
    trim = ["silence", "1", TRIM_SPAN, TRIM_LEVEL]
    run(SOX + [raw, "-c", "1", shaped] + trim + ["reverse"] + trim + ["reverse",
         "speed", "%.4f" % factor, "highpass", "70"] + COLOURS[colour] + list(studio) +
        ["compand", "0.005,0.12", "6:-70,-70,-40,-30,-20,-14,0,-6", "0", "-90", "0.005"])

    effects = []
    spoken = duration(shaped)
    room = MAX_SECONDS - LEAD_SILENCE - TAIL_SILENCE
    speedup = 1.0
    if spoken > room:
        speedup = spoken / room
        effects += ["tempo", "-s", "%.4f" % speedup]
    peak, rms = levels(shaped)
    gain = min(TARGET_RMS_DB - rms, PEAK_LIMIT_DB - peak)
    effects += ["gain", "%.2f" % gain, "rate", "-v", str(SAMPLE_RATE),
                "pad", str(LEAD_SILENCE), str(TAIL_SILENCE)]
    run(SOX + [shaped, "-C", str(QUALITY), "-r", str(SAMPLE_RATE), "-c", "1", out] + effects)
    return speedup


def make_warn(out_dir, work):
    """An attention beep of two short two-tone pulses, about 1.1 s long."""
    pulse = os.path.join(work, "warn-pulse.wav")
    gap = os.path.join(work, "warn-gap.wav")
    joined = os.path.join(work, "warn.wav")
    out = os.path.join(out_dir, WARN_NAME + ".ogg")
    run(SOX + ["-n", "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", pulse,
         "synth", "0.42", "sine", "880", "synth", "0.42", "sine", "mix", "1320",
         "fade", "h", "0.015", "0.42", "0.06"])
    run(SOX + ["-n", "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", gap, "trim", "0", "0.14"])
    run(SOX + [pulse, gap, pulse, joined])
    peak, _ = levels(joined)
    run(SOX + [joined, "-C", str(QUALITY), out, "gain", "%.2f" % (-6.0 - peak),
         "pad", "0", "0.1"])
    return out


def median_f0(path):
    """A rough median fundamental frequency of the voiced parts (Hz), by
    autocorrelation at 8 kHz; only for comparing announcers."""
    raw = subprocess.run(SOX + [path, "-t", "raw", "-r", "8000", "-e", "signed", "-b", "16",
                          "-c", "1", "-"], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    samples = [int.from_bytes(raw[i:i + 2], "little", signed=True) for i in range(0, len(raw) - 1, 2)]
    window, hop = 320, 160
    low, high = 8000 // 400, 8000 // 60
    estimates = []
    for start in range(0, len(samples) - window - high, hop):
        frame = samples[start:start + window + high]
        energy = sum(s * s for s in frame[:window])
        if energy < window * 300.0 ** 2:
            continue
        best_lag, best = 0, 0.0
        for lag in range(low, high):
            acc = 0
            for i in range(0, window, 2):
                acc += frame[i] * frame[i + lag]
            if acc > best:
                best, best_lag = acc, lag
        if best_lag and best > 0.35 * energy / 2:
            estimates.append(8000.0 / best_lag)
    if not estimates:
        return 0.0
    estimates.sort()
    return estimates[len(estimates) // 2]


def report(out_dir, names):
    total = 0
    longest = (0.0, "")
    by_set = {}
    for name in names:
        path = os.path.join(out_dir, name + ".ogg")
        size = os.path.getsize(path)
        total += size
        length = duration(path)
        peak, rms = levels(path)
        longest = max(longest, (length, name))
        line = "%-14s %5.2f s  peak %6.1f dB  rms %6.1f dB  %6d bytes" % (name, length, peak, rms, size)
        if name != WARN_NAME:
            token = "%s/%s" % id_parts(name)[:2]
            if token not in by_set:
                by_set[token] = median_f0(path)
            line += "  %-9s" % token
        print(line)
    print("sets: " + ", ".join("%s %.0f Hz" % (t, f) for t, f in sorted(by_set.items())))
    print("total %d bytes in %d files; longest %s %.2f s" % (total, len(names), longest[1], longest[0]))


# --clarity: the phone recogniser of Debian's pocketsphinx and its US English
# model, and the voice whose plain reading of the same words is the measure.
SPHINX_MODEL = "/usr/share/pocketsphinx/model/en-us"
CLARITY_REFERENCE = ("bdl", 100, 100, "flat", 100, ())
SPHINX_FILLERS = {"SIL", "+NSN+", "+SPN+", "+BREATH+", "+COUGH+", "+NOISE+", "+SMACK+",
                  "+UM+", "+UH+", "<s>", "</s>"}


_sphinx = None  # (decoder, dictionary) of one --clarity worker process


def start_sphinx():
    global _sphinx
    from pocketsphinx import Decoder
    config = Decoder.default_config()
    config.set_string("-hmm", os.path.join(SPHINX_MODEL, "en-us"))
    config.set_string("-allphone", os.path.join(SPHINX_MODEL, "en-us-phone.lm.bin"))
    config.set_string("-logfn", os.devnull)
    config.set_float("-lw", 2.0)
    # The default beams make a phone loop some forty times slower for the
    # same result on these short lines.
    config.set_float("-beam", 1e-20)
    config.set_float("-pbeam", 1e-20)
    dictionary = {}
    with open(os.path.join(SPHINX_MODEL, "cmudict-en-us.dict")) as stream:
        for line in stream:
            word, *phones = line.split()
            dictionary.setdefault(word, phones)
    _sphinx = (Decoder(config), dictionary)


def phone_error(path, text):
    """Phone error rate of a recording against the dictionary's phones of its
    words (recognised with 0.3 s of silence around it, as a listener hears a
    line between two pauses)."""
    decoder, dictionary = _sphinx
    words = re.findall(r"[a-z']+", text.lower().replace("-", " ").replace("nws", "n w s"))
    expected = []
    for word in words:
        expected += dictionary.get(word) or dictionary[word.replace("'", "")]
    pcm = subprocess.run(SOX + [path, "-t", "raw", "-r", "16000", "-e", "signed", "-b", "16",
                                "-c", "1", "-", "pad", "0.3", "0.3"],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    decoder.start_utt()
    decoder.process_raw(pcm, False, True)
    decoder.end_utt()
    heard = [seg.word for seg in decoder.seg() if seg.word not in SPHINX_FILLERS]
    row = list(range(len(heard) + 1))
    for i, phone in enumerate(expected, 1):
        diagonal, row[0] = row[0], i
        for j, other in enumerate(heard, 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (phone != other))
    return row[-1] / len(expected)


def plain_error(text):
    """Phone error rate of text read plainly by the reference voice."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "plain.ogg")
        make_recording("plain", text, CLARITY_REFERENCE, path, work)
        return phone_error(path, text)


def clarity(out_dir, names, jobs):
    """Prints how clearly each kind and era is spoken: the phone error rate
    of the clips, and its excess over the same words read plainly by the
    reference voice (what the announcer, era and delivery cost)."""
    try:
        import pocketsphinx  # noqa: F401 (checked here, used by the workers)
    except ImportError:
        raise SystemExit("--clarity needs python3-pocketsphinx and pocketsphinx-en-us")
    texts = {n: dict(CLIPS)[n].replace(",", "") for n in names if n != WARN_NAME}
    plain_texts = sorted(set(texts.values()))
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs, initializer=start_sphinx) as pool:
        plain = dict(zip(plain_texts, pool.map(plain_error, plain_texts)))
        errors = dict(zip(texts, pool.map(phone_error,
                                          [os.path.join(out_dir, n + ".ogg") for n in texts],
                                          texts.values())))
    groups = {}
    for name, text in texts.items():
        era, _, kind = id_parts(name)
        for key in ("kind " + kind, "era " + era, "all"):
            groups.setdefault(key, []).append((errors[name], errors[name] - plain[text]))
    for key, values in sorted(groups.items(), key=lambda g: sum(v[1] for v in g[1]) / len(g[1])):
        print("%-9s %3d clips  phone errors %.3f  over the plain reading %+.3f"
              % (key, len(values), sum(v[0] for v in values) / len(values),
                 sum(v[1] for v in values) / len(values)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*", help="only these sounds (default: all)")
    parser.add_argument("-o", "--out", default=DEFAULT_OUT, help="output folder")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--report", action="store_true",
                        help="measure the sounds in the output folder instead of making them")
    parser.add_argument("--clarity", action="store_true",
                        help="measure how clearly the narrations in the output folder speak")
    args = parser.parse_args()

    all_names = [WARN_NAME] + [clip_id for clip_id, _ in CLIPS]
    names = args.names or all_names
    unknown = [n for n in names if n not in all_names]
    if unknown:
        raise SystemExit("unknown sound names: " + ", ".join(unknown))
    if args.report:
        report(args.out, names)
        return
    if args.clarity:
        clarity(args.out, names, args.jobs)
        return

    for tool in ("RHVoice-test", "sox", "soxi"):
        if shutil.which(tool) is None:
            raise SystemExit(tool + " is missing (see this tool's header)")
    check_tables()
    os.makedirs(args.out, exist_ok=True)
    texts = dict(CLIPS)
    with tempfile.TemporaryDirectory() as work:
        if WARN_NAME in names:
            make_warn(args.out, work)
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            jobs = {pool.submit(make_clip, n, texts[n], args.out, work): n
                    for n in names if n != WARN_NAME}
            for job in concurrent.futures.as_completed(jobs):
                try:
                    speedup = job.result()
                    if speedup > 1.0:
                        print("%s sped up %.0f%% to fit" % (jobs[job], (speedup - 1.0) * 100))
                except subprocess.CalledProcessError as error:
                    sys.exit("%s: %s failed: %s" % (jobs[job], error.cmd[0], error.stderr))
    for name in names:
        length = duration(os.path.join(args.out, name + ".ogg"))
        if not 0.5 <= length < 4.5:
            sys.exit("%s is %.2f s long" % (name, length))
    print("made %d sounds in %s" % (len(names), args.out))


if __name__ == "__main__":
    main()
