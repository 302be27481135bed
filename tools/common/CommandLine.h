#pragma once

#include <juce_core/juce_core.h>

namespace quorva::tools
{
/** Takes the value that follows the option at `index` and moves `index` onto it. Refuses an option
    outside `known`, a missing value, and an empty value for an option that names a file; `error`
    says which. */
bool takeOptionValue (const juce::StringArray& args, int& index, bool known, bool namesFile,
                      juce::String& value, juce::String& error);

/** A file named on the command line: relative names start from the working directory. */
juce::File commandLineFile (const juce::String& name);

/** The message for a value an option does not take. */
juce::String badValueMessage (const juce::String& option, const juce::String& value, const juce::String& expected);
} // namespace quorva::tools
