// Zephra addition to the date library's time-zone component (see README).
//
// The time-zone database is built from the one tz source text "northamerica",
// read through a stream provider that the program installs before the first
// zone lookup. The database's version text is "2017a". Nothing is read from
// the file system and nothing is downloaded.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>

namespace date
{
namespace zephra
{

// Returns a readable stream over the tz source text of the given name. The
// stream is read to its end during the one database load and then released.
using source_provider = std::function<std::shared_ptr<std::istream>(const std::string& name)>;

// Replaces the process-wide provider; an empty function removes it. The
// database is built once, at the first lookup, with the provider set then.
void set_source_provider(source_provider provider);

}  // namespace zephra
}  // namespace date
