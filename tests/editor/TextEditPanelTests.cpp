/*
 * Tests the naming panel by itself, without a processor or a page. Texts go in through open or
 * straight into the editors, and come out through resultCallback when the click handler is called
 * with one of the buttons. The rest checks the layout at several sizes and the painted background.
 */
#include "editor/pages/TextEditPanel.h"

#include <gtest/gtest.h>

namespace
{
struct Result { int result; juce::String name, madeBy, comment; };
} // namespace

TEST (TextEditPanel, OkHandsOverTheNameAndCancelAnEmptyOne)
{
    TextEditPanel page;
    std::vector<Result> results;
    page.resultCallback = [&] (TextEditPanel* from, int result, juce::String name, juce::String madeBy, juce::String comment) {
        EXPECT_EQ (from, &page);
        results.push_back ({ result, name, madeBy, comment });
    };
    // The true sets the cloud label's state, as the next test shows with false.
    page.open (TextEditPanel::Proposal { "Lush+", "Jo", "wide\nand slow" }, true);
    page.buttonClicked (page.okButton.get());
    // The same texts are still in the editors, so the second result shows that cancelling blanks
    // only the name.
    page.buttonClicked (page.cancelButton.get());

    ASSERT_EQ (results.size(), 2u);
    const Result expected[] { { 1, "Lush+", "Jo", "wide\nand slow" }, { 0, "", "Jo", "wide\nand slow" } };
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (results[i].result, expected[i].result);
        EXPECT_EQ (results[i].name, expected[i].name);
        EXPECT_EQ (results[i].madeBy, expected[i].madeBy);
        EXPECT_EQ (results[i].comment, expected[i].comment);
    }
    EXPECT_TRUE (page.commentEditor->isMultiLine() && page.commentEditor->getReturnKeyStartsNewLine());
    EXPECT_FALSE (page.nameEditor->isMultiLine() || page.nameEditor->getReturnKeyStartsNewLine());
}

TEST (TextEditPanel, OpeningWithoutAProposalKeepsTheTypedTexts)
{
    TextEditPanel page;
    page.nameEditor->setText ("typed");
    page.showMessage ("old news");
    // Without a proposal the editors are left alone, but the old message must still go.
    page.open (std::nullopt, false);
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (page.nameEditor->getText(), "typed");
    EXPECT_EQ (page.cloudStatusLabel->getText(), "iCloud disabled");
    EXPECT_EQ (page.messageLabel->getText(), "");
}

TEST (TextEditPanel, ChildrenAndLabelFontsFollowItsSize)
{
    TextEditPanel page;
    struct Case { int w, h; juce::Rectangle<int> ok, comment; float font; };
    // Horizontal measures follow the width and vertical ones the height. At 700 x 300 the button's
    // x goes from 256 to 512, while its y stays at 56.
    const Case cases[] {
        { 350, 300, { 256, 56, 72, 32 }, { 16, 200, 312, 72 }, 14.0f },
        { 175, 150, { 128, 28, 36, 16 }, { 8, 100, 156, 36 }, 7.5f },   // 14 * 0.5, rounded up by half
        { 700, 300, { 512, 56, 144, 32 }, { 32, 200, 624, 72 }, 14.0f }, // never larger than built
    };
    for (const auto& c : cases)
    {
        page.setSize (c.w, c.h);
        EXPECT_EQ (page.okButton->getBounds(), c.ok) << c.w;
        EXPECT_EQ (page.commentEditor->getBounds(), c.comment) << c.w;
        for (auto* label : { page.madeByLabel.get(), page.commentLabel.get(), page.cloudStatusLabel.get() })
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.font) << c.w;
    }
}

TEST (TextEditPanel, PaintsItsBackgroundColour)
{
    TextEditPanel page;
    page.backgroundColour = juce::Colour (0xff643264);
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    page.paintEntireComponent (g, false);
    // This point is in the left margin, clear of the editors, so only the background shows.
    const auto margin = image.getPixelAt (2, 150);
    EXPECT_NEAR (margin.getRed(), 0x64, 1);
    EXPECT_NEAR (margin.getGreen(), 0x32, 1);
    EXPECT_NEAR (margin.getBlue(), 0x64, 1);
    EXPECT_EQ (margin.getAlpha(), 0xff);
}
