/*
 * Reads option values and builds the messages for bad ones, leaving it to the caller to walk the
 * arguments and show the errors.
 */
#include "CommandLine.h"

namespace quorva::tools
{
bool takeOptionValue (const juce::StringArray& args, int& index, bool known, bool namesFile,
                      juce::String& value, juce::String& error)
{
    const auto& option = args[index];

    // The unknown option is tested first, so a mistyped last argument is not reported as lacking a
    // value.
    if (! known)
        error = "unknown option '" + option + "' (see --help)";
    else if (index + 1 >= args.size())
        error = option + " needs a value";
    else if (namesFile && args[index + 1].isEmpty())
        error = option + " needs a file name";
    else
    {
        // Only this branch changes `index` and `value`.
        value = args[++index];
        return true;
    }

    return false;
}

juce::File commandLineFile (const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}

juce::String badValueMessage (const juce::String& option, const juce::String& value, const juce::String& expected)
{
    return "bad value '" + value + "' for " + option + ": expected " + expected;
}
} // namespace quorva::tools
