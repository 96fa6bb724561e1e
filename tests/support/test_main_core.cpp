// The test main of the suites of code without a GUI: a QCoreApplication. The
// choice is made here rather than on the command line, so these suites share
// one precompiled header.
#define TIRLU_CORE_TESTS
#include "tests/support/test_main.cpp"
