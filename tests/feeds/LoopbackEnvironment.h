// The loopback data server of a test program (see ServerEnvironment.h).
#pragma once

#include "DataServer.h"
#include "ServerEnvironment.h"

using LoopbackEnvironment = ServerEnvironment<testsupport::DataServer>;

// Registers the environment once per test program (include from one file).
inline ::testing::Environment* const LoopbackEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new LoopbackEnvironment);
