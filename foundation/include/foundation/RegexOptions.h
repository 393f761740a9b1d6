// The options of the program's regular expressions over texts.
#pragma once

#include <re2/re2.h>

// Every byte is one character (texts are byte strings, not UTF-8, and a stray
// byte must not upset the matcher), and a pattern error is reported by the
// caller, not printed.
const RE2::Options& ByteRegexOptions();
