/*
 * Builds a small form of three text fields, two buttons and a message line, and reports the
 * outcome through resultCallback without closing itself. A click in a field asks the host window
 * for the keyboard and remembers that field; the next focus change that lands elsewhere may then
 * be redirected to it. Hiding the panel, by whatever route, drops the remembered field and gives
 * the keyboard back. Positions are fractions of the panel's size, and label fonts are scaled from
 * the heights recorded at construction.
 */
#include "editor/pages/TextEditPanel.h"

#include <algorithm>

namespace
{
constexpr int naturalWidth = 350, naturalHeight = 300;

juce::Font labelFont (float height)
{
    return juce::Font (height, juce::Font::plain).withTypefaceStyle ("Regular");
}

std::unique_ptr<juce::TextEditor> makeEditor (bool multiLine)
{
    auto editor = std::make_unique<juce::TextEditor> ("text editor");
    editor->setMultiLine (multiLine);
    editor->setReturnKeyStartsNewLine (multiLine);
    editor->setReadOnly (false);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (true);
    editor->setPopupMenuEnabled (true);
    return editor;
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> ("new label", juce::translate (text));
    label->setFont (labelFont (14.0f));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    // The colours of the label's own editor, should it ever be edited.
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}
} // namespace

TextEditPanel::TextEditPanel() : juce::Component ("new component")
{
    const auto makeButton = [this] (const char* text) {
        auto button = std::make_unique<juce::TextButton> ("new button");
        button->setButtonText (juce::translate (text));
        button->addListener (this);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
        return button;
    };

    nameEditor = makeEditor (false);
    okButton = makeButton ("OK");
    cancelButton = makeButton ("Cancel");
    cloudStatusLabel = makeLabel ("iCloud enabled");
    madeByEditor = makeEditor (false);
    madeByLabel = makeLabel ("Made By :");
    commentEditor = makeEditor (true);
    commentLabel = makeLabel ("Comment :");
    messageLabel = makeLabel ({});
    messageLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffd070));

    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (juce::Component* child : { (juce::Component*) nameEditor.get(), (juce::Component*) okButton.get(),
                                    (juce::Component*) cancelButton.get(), (juce::Component*) cloudStatusLabel.get(),
                                    (juce::Component*) madeByEditor.get(), (juce::Component*) madeByLabel.get(),
                                    (juce::Component*) commentEditor.get(), (juce::Component*) commentLabel.get(),
                                    (juce::Component*) messageLabel.get() })
        addAndMakeVisible (child);
    // Passing true also reports clicks on the components nested inside an editor, where most
    // clicks on its text land.
    for (auto* field : { nameEditor.get(), madeByEditor.get(), commentEditor.get() })
        field->addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    setSize (naturalWidth, naturalHeight);

    // Recorded after setSize on purpose or not, the heights are still the original ones: the
    // resized call it triggers runs at natural size with an empty map and changes no font.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labelFontHeights[label] = label->getFont().getHeight();
}

TextEditPanel::~TextEditPanel()
{
    // The Desktop keeps a plain pointer to its listeners, so the panel must leave the list before
    // it is destroyed.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void TextEditPanel::open (const std::optional<Proposal>& proposal, bool cloudEnabled)
{
    if (proposal)
    {
        // Passing false keeps the editors from announcing these texts as if they had been typed.
        nameEditor->setText (proposal->name, false);
        madeByEditor->setText (proposal->madeBy, false);
        commentEditor->setText (proposal->comment, false);
    }
    cloudStatusLabel->setText (cloudEnabled ? "iCloud enabled" : "iCloud disabled", juce::dontSendNotification);
    // Clears the note left by an earlier attempt, which would otherwise greet the user on
    // reopening.
    showMessage ({});
    hostFocus.noteHolder (*this);
    setVisible (true);
    setAlwaysOnTop (true);
}

void TextEditPanel::showMessage (const juce::String& text)
{
    messageLabel->setText (text, juce::dontSendNotification);
}

void TextEditPanel::buttonClicked (juce::Button* button)
{
    // Without a callback both buttons do nothing, and the panel stays as it is.
    if (resultCallback == nullptr)
        return;
    if (button == okButton.get())
        resultCallback (this, 1, nameEditor->getText(), madeByEditor->getText(), commentEditor->getText());
    else if (button == cancelButton.get())
        resultCallback (this, 0, {}, madeByEditor->getText(), commentEditor->getText());
}

// Typing into a field needs the keyboard, which a host's window keeps to itself.
void TextEditPanel::mouseDown (const juce::MouseEvent& e)
{
    // originalComponent may be an inner part of the editor, hence the isParentOf test. A click
    // outside the three fields matches none and leaves the keyboard where it is.
    for (auto* field : { nameEditor.get(), madeByEditor.get(), commentEditor.get() })
        if (field == e.originalComponent || field->isParentOf (e.originalComponent))
        {
            clickedField = field;
            hostFocus.take (*this);
        }
}

// When its window gets the keyboard back, JUCE hands it to the component that had it
// when the window lost it, often the preset box, over the field just clicked.
void TextEditPanel::globalFocusChanged (juce::Component* focused)
{
    // Focus arriving on the clicked field itself leaves the click pending, so a later move to
    // another component is still examined. A null component means nothing holds the focus, which
    // is no reason to act either.
    if (clickedField == nullptr || focused == nullptr || focused == clickedField.getComponent())
        return;
    auto* field = clickedField.getComponent();
    // Cleared before the grab, because grabKeyboardFocus causes another focus change that
    // re-enters this method; the first test then ends that call at once. It also limits each click
    // to one redirection.
    clickedField = nullptr;
    // The mouse still being over the field is taken as the sign that the click is what the user
    // meant; otherwise the new focus stands.
    if (isShowing() && field->isMouseOver (true))
        field->grabKeyboardFocus();
}

void TextEditPanel::visibilityChanged()
{
    if (isVisible())
        return;
    // Forgotten first, so that focus changes caused by handing the keyboard back are not
    // redirected to a field of the hidden panel.
    clickedField = nullptr;
    hostFocus.giveBack();
}

void TextEditPanel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    // Over an opaque background this second coat changes nothing. A translucent one becomes
    // denser: at half opacity, the 60 percent coat brings the coverage to about 80 percent.
    g.fillAll (backgroundColour.withAlpha ((juce::uint8) 0x99));
}

void TextEditPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Each rectangle holds x, y, width and height as fractions of the panel. At 350 by 300 the
    // name editor comes out at 16, 8 with a size of 312 by 34.
    const std::pair<juce::Component*, juce::Rectangle<float>> places[] {
        { nameEditor.get(), { 0.0457f, 0.0267f, 0.8914f, 0.1133f } },
        { okButton.get(), { 0.7314f, 0.1867f, 0.2057f, 0.1067f } },
        { cancelButton.get(), { 0.48f, 0.1867f, 0.2057f, 0.1067f } },
        { cloudStatusLabel.get(), { 0.0686f, 0.1867f, 0.3657f, 0.1067f } },
        { madeByEditor.get(), { 0.0457f, 0.4267f, 0.8914f, 0.12f } },
        { madeByLabel.get(), { 0.0686f, 0.3467f, 0.2514f, 0.08f } },
        { commentEditor.get(), { 0.0457f, 0.6667f, 0.8914f, 0.24f } },
        { commentLabel.get(), { 0.0686f, 0.5867f, 0.2743f, 0.08f } },
        // In the strip under the comment.
        { messageLabel.get(), { 0.0457f, 0.9133f, 0.8914f, 0.08f } },
    };
    for (const auto& [child, r] : places)
        child->setBounds (juce::roundToInt (r.getX() * w), juce::roundToInt (r.getY() * h),
                          juce::roundToInt (r.getWidth() * w), juce::roundToInt (r.getHeight() * h));

    // Smaller than its natural size the labels shrink with it; never larger.
    const bool natural = getWidth() >= naturalWidth && getHeight() >= naturalHeight;
    // The tighter dimension decides: at 175 by 300 the scale is 0.5, and a 14 point label gets 14
    // * 0.5 + 0.5 = 7.5.
    const float scale = std::min (w / (float) naturalWidth, h / (float) naturalHeight);
    for (auto* child : getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        if (label == nullptr)
            continue;
        const auto recorded = labelFontHeights.find (label);
        // Scaling starts from the recorded height, not the current one, so repeated resizing does
        // not accumulate and returning to natural size restores the font exactly.
        if (natural && recorded != labelFontHeights.end())
            label->setFont (labelFont (recorded->second));
        else if (! natural)
            label->setFont (labelFont ((recorded != labelFontHeights.end() ? recorded->second : label->getFont().getHeight())
                                       * scale + 0.5f));
    }
}
