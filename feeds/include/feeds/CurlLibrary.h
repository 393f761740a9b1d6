// libcurl, through which every transfer runs, is loaded by its exact soname
// when the first transfer is set up (on the download thread) instead of being
// linked: it brings about thirty libraries (TLS, Kerberos, LDAP, SSH and
// more), which the process would otherwise map, and whose constructors it
// would run, before main and before its window. Without it every transfer
// fails at once with the reason, which is logged, and the rest of the program
// runs on without downloads.
#pragma once

#include <string>

// The soname of libcurl, loaded when the first transfer is set up.
std::string CurlLibrarySoname();

// Tests: from the next use on, loads replacement (a file name or path) in
// place of libcurl; an empty replacement restores it. The shared multi handle
// is made with the library, so only a process that has made no transfer yet
// sees the replacement in its transfers.
void ReplaceCurlLibraryForTesting(const std::string& replacement);
