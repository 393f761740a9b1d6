// The feed tests' loopback server: one per test program, started before the
// first test and before any feed object exists, with every endpoint pointed at
// it. LoopbackEnvironment.h (the data server) and StaticServerEnvironment.h
// (plain files) name the two kinds and register theirs; include one of them
// from one file of a test program.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "feeds/Endpoints.h"

template <class ServerType>
class ServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Server().Start();
        const std::string base = Server().BaseUrl();
        SetEndpointsForTesting(Endpoints{base, base, base, base, base});
    }

    void TearDown() override { Server().Stop(); }

    static ServerType& Server()
    {
        static ServerType server;
        return server;
    }
};
