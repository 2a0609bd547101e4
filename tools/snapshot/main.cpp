// quillfen-snapshot: draws the editor with the demo setting into PNG files, the way a
// user sees it at its natural size and at a wide window, and with the advanced page
// open, without a display.
//   quillfen-snapshot [output folder, default docs]

#include "core/PluginProcessor.h"
#include "demo/DemoState.h"

#include <juce_events/juce_events.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// A stereo track, as most users have, so that the advanced page's pans are live.
void useStereo (QuillfenAudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    processor.setBusesLayout (layout);
}

void openAdvancedPage (juce::AudioProcessorEditor& editor)
{
    if (auto* page = editor.getChildComponent (0))
        if (auto* advanced = dynamic_cast<juce::Button*> (page->findChildWithID ("advancedButton")))
            advanced->setToggleState (true, juce::sendNotificationSync);
}
} // namespace

int main (int argc, char** argv)
{
    // A fresh home, so the picture shows no user presets and nothing of the user's is touched.
    const auto home = juce::File::createTempFile ("quillfen-snapshot-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs");
    folder.createDirectory();

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        auto processor = std::make_unique<QuillfenAudioProcessor>();
        useStereo (*processor);
        setUpDemo (*processor);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

        for (const auto& [name, w, h, advanced] : { std::tuple { "editor.png", 800, 600, false },
                                                    std::tuple { "editor-1280.png", 1280, 800, false },
                                                    std::tuple { "advanced.png", 800, 600, true } })
        {
            editor->setSize (w, h);
            if (advanced)
                openAdvancedPage (*editor);
            // The refresh and the LED timer run, as they would a moment after opening.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            const auto file = folder.getChildFile (name);
            if (writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), file))
                std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
            else
                ++failures, std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        }
        processor->editorBeingDeleted (editor.get());
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
