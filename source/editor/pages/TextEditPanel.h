#pragma once

#include "editor/HostKeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The panel in which a new preset is named, with its author and comment, before it is
// saved. It hands the texts to its owner and checks none of them: the owner saves,
// and either closes the panel or leaves it open with a message saying why not.
class TextEditPanel : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      private juce::FocusChangeListener
{
public:
    // The texts proposed when the panel opens for an existing preset.
    struct Proposal { juce::String name, madeBy, comment; };

    TextEditPanel();
    ~TextEditPanel() override;

    // Shows the panel over its siblings. Without a proposal the editors keep what was
    // typed last.
    void open (const std::optional<Proposal>&, bool cloudEnabled);
    // A short note under the editors, for a save that did not happen; empty clears it.
    void showMessage (const juce::String&);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override { return false; } // keys go on to the page
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    // Result 1 is OK with the typed name; 0 is Cancel, with an empty name.
    std::function<void (TextEditPanel*, int result, juce::String name, juce::String madeBy, juce::String comment)>
        resultCallback;
    juce::Colour backgroundColour { 0xff1c1c1c };

    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    std::unique_ptr<juce::Label> cloudStatusLabel;
    std::unique_ptr<juce::TextEditor> madeByEditor;
    std::unique_ptr<juce::Label> madeByLabel;
    std::unique_ptr<juce::TextEditor> commentEditor;
    std::unique_ptr<juce::Label> commentLabel, messageLabel;

private:
    void globalFocusChanged (juce::Component*) override;

    // The font height each label had when the panel was built, the base for scaling.
    std::map<juce::Label*, float> labelFontHeights;
    HostKeyboardFocus hostFocus;
    // The field just clicked, until the keyboard focus has settled on it.
    juce::Component::SafePointer<juce::TextEditor> clickedField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditPanel)
};
