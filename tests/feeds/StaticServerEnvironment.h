// The loopback static server of a test program (see ServerEnvironment.h),
// the fixture files it serves from, and the base of the tests that use it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "ServerEnvironment.h"
#include "foundation/Log.h"
#include "support/StaticServer.h"

class StaticServerEnvironment : public ServerEnvironment<testsupport::StaticServer>
{
public:
    // A fixture file of tests/feeds/data.
    static std::string Fixture(const std::string& name)
    {
        return testsupport::StaticServer::ReadFileText(std::string(ZEPHRA_TEST_DATA_DIR) + "/" + name);
    }
};

// Registers the environment once per test program (include from one file).
inline ::testing::Environment* const StaticServerEnvironmentRegistration =
    ::testing::AddGlobalTestEnvironment(new StaticServerEnvironment);

// A test against the static server: it starts with nothing served, no faults
// and no requests recorded, and ends with the memory log switched off.
class StaticServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server().RemoveAll();
        Server().ClearFaults();
        Server().ClearRequests();
    }

    void TearDown() override { LogToMemory() = false; }

    static testsupport::StaticServer& Server() { return StaticServerEnvironment::Server(); }
};
