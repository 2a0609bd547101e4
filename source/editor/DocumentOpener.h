#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

// Opens documents with the desktop's opener (xdg-open; open on macOS), each in a child
// process whose output goes to /dev/null, not to the host's terminal. The children are
// polled on the message thread and reaped when they end, so none stays behind as a
// zombie; the opener lives for the whole process, so a child may outlive the page that
// started it. Message thread only.
class DocumentOpener : private juce::Timer,
                       private juce::DeletedAtShutdown
{
public:
    // Called when the opener cannot be started or ends with a failure code.
    using Failure = std::function<void()>;

    static void open (const juce::File& document, Failure onFailure);
    // Children started and not yet reaped.
    static int numRunning();

    ~DocumentOpener() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DocumentOpener)

private:
    DocumentOpener() = default;

    struct Child
    {
        std::unique_ptr<juce::ChildProcess> process;
        Failure onFailure;
    };
    std::vector<Child> children;

    void timerCallback() override;
};
