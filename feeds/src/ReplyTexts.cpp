#include "feeds/ReplyTexts.h"

#include "foundation/Log.h"
#include "foundation/Utf8.h"

namespace reply_texts {

bool Bound(std::string& text, const char* where, const char* field)
{
    if (text.size() <= MaxFieldLength)
        return false;
    LogLine("%s: %s of %zu characters cut to %zu", where, field, text.size(), MaxFieldLength);
    // Between characters: a UTF-8 character cut in two would be drawn as a
    // blank at the end of the text.
    text.resize(Utf8CutLength(text, 0, MaxFieldLength));
    return true;
}

} // namespace reply_texts
