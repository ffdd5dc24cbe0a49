// Linked into every test program: the environment the tests expect, also when a test program is started
// by hand rather than by CTest. Values already set (e.g. by a developer) are kept.
#include <cstdlib>

namespace {
struct TestEnvironment
{
    TestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LUMORA_SOURCE_DIR", LUMORA_SOURCE_DIR, 0);
    }
} const testEnvironment;
} // namespace
