// Xlib's macros (KeyPress, None, Bool...) clash with JUCE and GoogleTest: it stays alone here.
#include <X11/Xlib.h>

namespace quorva::test
{
void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace quorva::test
