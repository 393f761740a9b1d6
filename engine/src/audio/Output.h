// Sound-layer internal: where the mix goes.
#pragma once

#include <memory>
#include <string>

namespace Quorin::Audio
{

class System;

class Output
{
public:
    virtual ~Output() = default;
    // Lets an output that was opened paused pull its mix.
    virtual void Start() {}
};

// The audio device through SDL, paused until Start. Null on failure, with
// SDL's reason in error. sampleRate is the rate asked for and becomes the
// rate granted.
std::unique_ptr<Output> OpenDeviceOutput(System& system, int& sampleRate, std::string& error);

// A silent output that mixes in real time on a thread of its own, so that
// positions and ends advance as they would on a device.
std::unique_ptr<Output> OpenNullOutput(System& system, int sampleRate);

} // namespace Quorin::Audio
