#pragma once

// Runs the tests with HOME and the XDG folders pointing at a fresh, empty folder, which
// is removed afterwards, so that nothing reads or writes the real user's preferences or
// presets. Unit tests leave out the display; tests that need one keep it.
int runTestsInTemporaryHome (int argc, char** argv, bool keepDisplay);
