#include "midi/FakeMidiPlatform.h"

// No test in this process reaches the machine's real MIDI setup: every processor that
// opens its system input without a fixture of its own gets an inert fake.
namespace
{
const bool fakeInstalled = (installMidiPlatform (std::make_shared<FakeMidiPlatform>()), true);
}
