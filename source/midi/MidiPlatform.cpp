/*
 * Shares one platform behind a mutex and creates the system's on first demand; a midi_wrapper
 * keeps its own shared pointer, so a later install leaves it alone.
 */
#include "midi/MidiPlatform.h"

#include <mutex>

namespace
{
std::mutex platformLock;
std::shared_ptr<MidiPlatform> installedPlatform;
} // namespace

std::shared_ptr<MidiPlatform> currentMidiPlatform()
{
    std::lock_guard<std::mutex> lock (platformLock);
    if (installedPlatform == nullptr)
        installedPlatform = createSystemMidiPlatform();
    return installedPlatform;
}

void installMidiPlatform (std::shared_ptr<MidiPlatform> platform)
{
    std::lock_guard<std::mutex> lock (platformLock);
    installedPlatform = std::move (platform);
}
