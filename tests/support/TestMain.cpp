/*
 * Runs the unit tests in a temporary home without display.
 */
#include "support/TemporaryHome.h"

int main (int argc, char** argv)
{
    return runTestsInTemporaryHome (argc, argv, false);
}
