#include "presets/PresetHandler.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace PresetFiles
{
bool isSafeName (const juce::String& stem)
{
    return stem.isNotEmpty() && ! stem.containsAnyOf ("/\\") && stem != "." && stem != "..";
}

namespace
{
bool writeAll (int fd, const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    size_t done = 0;
    while (done < data.getSize())
    {
        const auto n = ::write (fd, bytes + done, data.getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}
} // namespace

bool replaceAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory().wasOk())
        return false;

    // Hidden and without the preset extension, so that no listing shows it.
    const auto temp = folder.getNonexistentChildFile ("." + target.getFileName() + ".tmp", "", false);
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    const bool written = writeAll (fd, data) && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (written && closed && std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    temp.deleteFile();
    return false;
}

juce::File factoryFolder (juce::AudioProcessor::WrapperType type)
{
    const auto binaryFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    // Bundles keep the binary in Contents/<platform> beside Contents/Resources; the
    // LV2 bundle and the Linux standalone program keep Resources beside the binary.
   #if JUCE_MAC
    const bool besideBinary = type == juce::AudioProcessor::wrapperType_LV2;
   #else
    const bool besideBinary = type == juce::AudioProcessor::wrapperType_LV2 || type == juce::AudioProcessor::wrapperType_Standalone;
   #endif
    return (besideBinary ? binaryFolder : binaryFolder.getParentDirectory()).getChildFile ("Resources");
}
namespace
{
// A free file name in `folder` for the preset `stem`: "<stem> (moved)", then
// "<stem> (moved 2)" and so on.
juce::File freeMovedName (const juce::File& folder, const juce::String& stem)
{
    for (int k = 1;; ++k)
    {
        const auto candidate = folder.getChildFile (stem + (k == 1 ? " (moved)" : " (moved " + juce::String (k) + ")") + ".json");
        if (! candidate.exists())
            return candidate;
    }
}
} // namespace

int movePresets (const juce::File& from, const juce::File& to)
{
    auto files = from.findChildFiles (juce::File::findFiles, false, "*.json");
    files.sort();
    if (files.isEmpty())
        return 0;

    int kept = 0;
    if (! to.createDirectory())
        return files.size();

    for (const auto& file : files)
    {
        auto target = to.getChildFile (file.getFileName());
        if (target.exists() && target.hasIdenticalContentTo (file))
        {
            if (! file.deleteFile())
                ++kept;
            continue;
        }
        if (target.exists())
            target = freeMovedName (to, file.getFileNameWithoutExtension());
        if (! file.moveFileTo (target))
            ++kept;
    }
    return kept;
}

void removeIfEmpty (const juce::File& folder)
{
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}
} // namespace PresetFiles
