// quillfen-snapshot: draws the editor with the demo setting into PNG files, the way a
// user sees it at its natural size and at a wide window, without a display; then the
// pages the main page hosts (the advanced page, the channel weights, the preset naming
// panel) and the open preset menu over the factory presets.
//   quillfen-snapshot [output folder, default docs]   (run from the repository root)

#include "core/PluginProcessor.h"
#include "demo/DemoState.h"
#include "editor/ControlPanel.h"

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

template <typename Child>
Child* findChild (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Child*> (c))
            return found;
        if (auto* found = findChild<Child> (*c))
            return found;
    }
    return nullptr;
}

// A pop-up menu drawn the way its window draws it, through the look-and-feel, since
// without a display no window opens. Rows are reported so a sub-menu can be placed
// beside the item that opens it.
struct DrawnMenu
{
    juce::Image image;
    std::vector<std::pair<const juce::PopupMenu::Item*, juce::Rectangle<int>>> rows;
};

DrawnMenu drawMenu (const juce::PopupMenu& menu, juce::LookAndFeel& lnf, const juce::PopupMenu::Options& options,
                    int highlightedId, const juce::String& highlightedSubMenu)
{
    DrawnMenu drawn;
    const int border = lnf.getPopupMenuBorderSizeWithOptions (options);
    int width = options.getMinimumWidth(), y = border;
    for (juce::PopupMenu::MenuItemIterator items (menu, false); items.next();)
    {
        const auto& item = items.getItem();
        int w = 0, h = 0;
        lnf.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, options.getStandardItemHeight(), w, h, options);
        width = std::max (width, w + 2 * border);
        drawn.rows.push_back ({ &item, { border, y, 0, h } });
        y += h;
    }

    drawn.image = juce::Image (juce::Image::ARGB, width, y + border, true);
    juce::Graphics g (drawn.image);
    lnf.drawPopupMenuBackgroundWithOptions (g, width, y + border, options);
    for (auto& [item, area] : drawn.rows)
    {
        area.setWidth (width - 2 * border);
        const bool highlighted = (item->itemID != 0 && item->itemID == highlightedId)
                              || (item->subMenu != nullptr && item->text == highlightedSubMenu);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.setOrigin (area.getPosition());
        lnf.drawPopupMenuItemWithOptions (g, area.withZeroOrigin(), highlighted, *item, options);
    }
    return drawn;
}

// The editor with the preset box's menu open under the box and the current preset's
// group open beside it, its item marked as modified.
juce::Image presetMenuPicture (juce::Component& editor, ControlPanel& page, const juce::String& group)
{
    auto& box = dynamic_cast<juce::ComboBox&> (*page.findChildWithID ("presetBox"));
    auto& lnf = box.getLookAndFeel();
    const auto options = juce::PopupMenu::Options().withMinimumWidth (box.getWidth()).withStandardItemHeight (box.getHeight());

    const auto root = drawMenu (*box.getRootMenu(), lnf, options, 0, group);
    const auto origin = editor.getLocalPoint (&box, juce::Point<int> (0, box.getHeight()));
    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    juce::Graphics g (picture);
    g.drawImageAt (root.image, origin.x, origin.y);

    for (const auto& [item, area] : root.rows)
        if (item->subMenu != nullptr && item->text == group)
        {
            const auto sub = drawMenu (*item->subMenu, lnf, options.withMinimumWidth (0), box.getSelectedId(), {});
            // To the left when there is no room on the right, as a menu window moves over.
            const int right = origin.x + root.image.getWidth();
            const int x = right + sub.image.getWidth() <= picture.getWidth() ? right : origin.x - sub.image.getWidth();
            g.drawImageAt (sub.image, x, origin.y + area.getY());
        }
    return picture;
}
// A stereo track, as most users have, so that the advanced page's pans are live.
void useStereo (QuillfenAudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    processor.setBusesLayout (layout);
}

void showAdvancedPage (ControlPanel& page, bool shown)
{
    if (auto* advanced = dynamic_cast<juce::Button*> (page.findChildWithID ("advancedButton")))
        advanced->setToggleState (shown, juce::sendNotificationSync);
}

} // namespace

int main (int argc, char** argv)
{
    // A fresh home, so the picture shows no user presets and nothing of the user's is touched.
    const auto home = juce::File::createTempFile ("quillfen-snapshot-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    const auto repository = juce::File::getCurrentWorkingDirectory();
    const juce::File folder = repository.getChildFile (argc > 1 ? argv[1] : "docs");
    folder.createDirectory();

    int failures = 0;
    const auto save = [&] (const juce::Image& image, const char* name) {
        const auto file = folder.getChildFile (name);
        if (writePng (image, file))
            std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
        else
            ++failures, std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
    };
    // The refresh and the LED timer run, as they would a moment after opening.
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); };

    {
        juce::ScopedJuceInitialiser_GUI gui;
        auto processor = std::make_unique<QuillfenAudioProcessor>();
        useStereo (*processor);
        setUpDemo (*processor);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

        for (const auto& [name, w, h] : { std::tuple { "editor.png", 800, 600 }, std::tuple { "editor-1280.png", 1280, 800 } })
        {
            editor->setSize (w, h);
            settle();
            save (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), name);
        }

        editor->setSize (800, 600);
        auto& page = *findChild<ControlPanel> (*editor);

        showAdvancedPage (page, true);
        settle();
        save (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "advanced.png");
        showAdvancedPage (page, false);

        // Knobs beyond the stereo input's two channels are dimmed; channel 2 is turned down.
        processor->channelWeights[1] = 0.25f;
        page.update_UI();
        auto& weights = *findChild<WeightPanel> (page);
        weights.setVisible (true);
        save (weights.createComponentSnapshot (weights.getLocalBounds(), true, 1.0f), "weights.png");
        weights.setVisible (false);

        // The factory presets as the user's own, one of them loaded and then changed.
        auto& library = processor->getPresetLibrary();
        library.setFactoryPresetDir (repository.getChildFile ("resources/presets"));
        library.copyFactoryPresets();
        const juce::String current = "Chorus:Lush Ensemble";
        processor->loadUserPreset (current, 0);
        {
            auto texts = library.getPresetTexts();
            texts.madeBy = "Harlowe";
            texts.comment = "Wide and slow, for pads.";
            library.restoreTexts (texts);
        }
        processor->setParameterValue (ParamIndex::Chorus_Depth, 55.0f);
        settle();
        page.update_UI();
        save (presetMenuPicture (*editor, page, current.upToFirstOccurrenceOf (":", false, false)), "preset-menu.png");

        dynamic_cast<juce::ComboBox&> (*page.findChildWithID ("presetBox"))
            .setSelectedId (ControlPanel::addPresetId, juce::sendNotificationSync);
        settle();
        save (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "text-entry.png");

        processor->editorBeingDeleted (editor.get());
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
