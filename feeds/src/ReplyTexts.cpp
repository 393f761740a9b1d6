#include "feeds/ReplyTexts.h"

#include "foundation/Log.h"

namespace reply_texts {

bool Bound(std::string& text, const char* where, const char* field)
{
    if (text.size() <= MaxFieldLength)
        return false;
    LogLine("%s: %s of %zu characters cut to %zu", where, field, text.size(), MaxFieldLength);
    text.resize(MaxFieldLength);
    return true;
}

} // namespace reply_texts
