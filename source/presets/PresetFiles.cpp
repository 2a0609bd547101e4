#include "presets/PresetHandler.h"

#include <filesystem>

namespace PresetFiles
{
namespace
{
// U+A789 MODIFIER LETTER COLON stands for ":" in file names, as Windows tools do. A
// percent form would need "%" escaped too, and every existing file with a "%" in its
// name would then read differently; no one types this mark, and names refuse it, so
// a file name of either form reads back unchanged.
constexpr juce::juce_wchar groupMark = 0xa789;
const juce::String refusedCharacters = "<>\"/\\|?*";

bool isDeviceName (const juce::String& part)
{
    // Windows ignores an extension and the spaces before it.
    const auto base = part.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    const auto digit = base.getLastCharacter();
    return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT")) && digit >= '1' && digit <= '9';
}
} // namespace

NameProblem nameProblem (const juce::String& name)
{
    if (name.isEmpty())
        return NameProblem::empty;
    for (const auto c : name)
        if (c < 0x20 || c == 0x7f || c == groupMark || refusedCharacters.containsChar (c))
            return NameProblem::character;
    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return NameProblem::ending;
    for (const auto& part : juce::StringArray::fromTokens (name, ":", ""))
        if (isDeviceName (part))
            return NameProblem::deviceName;
    return NameProblem::none;
}

juce::File fileIn (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

juce::String fileNameOf (const juce::String& name)
{
    return name.replaceCharacter (':', groupMark) + ".json";
}

juce::String presetNameOf (const juce::String& fileStem)
{
    return fileStem.replaceCharacter (groupMark, ':');
}

juce::File earlierFormOf (const juce::File& file)
{
   #if JUCE_WINDOWS
    // No Windows file name holds a ":"; in a path it names a data stream.
    return {};
   #else
    const auto earlierName = presetNameOf (file.getFileName());
    return earlierName != file.getFileName() ? fileIn (file.getParentDirectory(), earlierName) : juce::File();
   #endif
}

bool replaceAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory().wasOk())
        return false;

    // Hidden and without the preset extension, so that no listing shows it.
    const auto temp = folder.getNonexistentChildFile ("." + target.getFileName() + ".tmp", "", false);
    bool written = false;
    {
        juce::FileOutputStream out (temp);
        // flush() reaches the disk (fsync, FlushFileBuffers) before the rename.
        written = out.openedOk() && out.write (data.getData(), data.getSize()) && (out.flush(), out.getStatus().wasOk());
    }
    // A rename over the old file (rename, MoveFileEx), so that readers see the old preset
    // or the new one, whole. Unlike juce::File's move it never falls back to copying, which
    // would replace an empty folder of that name.
    std::error_code renameError;
    if (written)
        std::filesystem::rename (std::filesystem::u8path (temp.getFullPathName().toStdString()),
                                 std::filesystem::u8path (target.getFullPathName().toStdString()), renameError);
    if (written && ! renameError)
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
        const auto candidate = fileIn (folder, stem + (k == 1 ? " (moved)" : " (moved " + juce::String (k) + ")") + ".json");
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
        auto target = fileIn (to, file.getFileName());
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
