// printf into a std::string, for the texts of the sample data and the log.
#pragma once

#include <string>

namespace sampledata {

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace sampledata
