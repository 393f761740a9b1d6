// The sane length of a text field in a data-server reply. The server words
// conditions, pressures, icon names, temperatures and period names in a few
// dozen characters; a reply that carries more is damaged or hostile, and the
// screens must not be handed thousands of letters to lay out. Longer fields
// are cut where the reply is read, with a log line; the screens cut again to
// what their boxes can show.
#pragma once

#include <cstddef>
#include <string>

namespace reply_texts {

// Longer than any text the server writes into a field.
inline constexpr size_t MaxFieldLength = 128;

// Cuts text to at most MaxFieldLength bytes, never inside a UTF-8
// character. When it cuts, it logs
// "<where>: <field> of <n> characters cut to <MaxFieldLength>" and returns true.
bool Bound(std::string& text, const char* where, const char* field);

} // namespace reply_texts
