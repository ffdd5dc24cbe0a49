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

// In a sanitized build a finding fails the test with its whole stack; the runtimes ask for these, and
// ASAN_OPTIONS, UBSAN_OPTIONS or TSAN_OPTIONS still override them.
extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
// The suppressions name other libraries' own reports only (cmake/*_suppressions.txt say which and why);
// their paths are quoted, as a space in a folder's name would end an unquoted one.
extern "C" const char *__asan_default_options()
{
    return "suppressions=\"" LUMORA_SOURCE_DIR "/cmake/asan_suppressions.txt\"";
}
extern "C" const char *__lsan_default_options()
{
    return "suppressions=\"" LUMORA_SOURCE_DIR "/cmake/lsan_suppressions.txt\"";
}
extern "C" const char *__tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:"
           "suppressions=\"" LUMORA_SOURCE_DIR "/cmake/tsan_suppressions.txt\"";
}
