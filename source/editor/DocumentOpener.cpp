/*
 * Starts the desktop's opener for a document and reports failure through a callback. open hands
 * the running child and its callback to the singleton, whose timer looks every 100 ms, drops ended
 * children and stops when none is left. A failed start is reported before open returns, a non-zero
 * exit code later, from the timer.
 */
#include "editor/DocumentOpener.h"

JUCE_IMPLEMENT_SINGLETON (DocumentOpener)

namespace
{
#if JUCE_MAC
const juce::String sOpener = "open";
#else
const juce::String sOpener = "xdg-open";
#endif
constexpr int pollIntervalMs = 100;
} // namespace

void DocumentOpener::open (const juce::File& document, Failure onFailure)
{
    auto process = std::make_unique<juce::ChildProcess>();
    // Without stream flags the child's output goes to /dev/null.
    if (! process->start (juce::StringArray { sOpener, document.getFullPathName() }, 0))
    {
        onFailure();
        return;
    }

    auto& opener = *getInstance();
    opener.children.push_back ({ std::move (process), std::move (onFailure) });
    opener.startTimer (pollIntervalMs);
}

int DocumentOpener::numRunning()
{
    auto* opener = getInstanceWithoutCreating();
    return opener != nullptr ? (int) opener->children.size() : 0;
}

DocumentOpener::~DocumentOpener()
{
    clearSingletonInstance();
}

void DocumentOpener::timerCallback()
{
    std::vector<Failure> failures;
    // isRunning reaps a child that has ended and keeps its exit code.
    const auto ended = std::remove_if (children.begin(), children.end(), [&] (Child& child)
    {
        if (child.process->isRunning())
            return false;
        if (child.process->getExitCode() != 0)
            failures.push_back (std::move (child.onFailure));
        return true;
    });
    children.erase (ended, children.end());
    if (children.empty())
        stopTimer();

    // Run last, because a callback may call open again, which appends to children and restarts the
    // timer.
    for (auto& failure : failures)
        failure();
}
