// The pieces of the host harness and quorva-render that need no plug-in.

#include "BundleTestSupport.h"

namespace quorva::test
{
namespace
{
// The id has to be in the parameter table: the index found is cast and used for the lookup with no
// check in between.
const ParameterDefinition& definition (const char* id)
{
    return parameterTable()[(size_t) findParameterIndex (id)];
}
} // namespace

TEST (ParameterText, GivesPlainValuesAndRefusesWhatTheParameterCannotTake)
{
    // An empty `plain` means the text has to be refused.
    struct Case { const char* id; const char* text; std::optional<float> plain; };

    // Out-of-range and malformed texts are refused, not clamped or rounded: 128 and 60.5 give no
    // pitch. "0x40", "6.4e1" and "0x.8p0" are forms C's own number parser reads, so they show that
    // only plain decimals pass. A choice goes by its name in either case or by its index, so
    // "1/8T", "1/8t" and a typed 5 mean the same rate.
    const Case cases[] {
        { "stage3_pitch",        "64",        64.0f },
        { "stage3_pitch",        " 127 ",     127.0f },
        { "stage3_pitch",        "128",       std::nullopt },
        { "stage3_pitch",        "60.5",      std::nullopt },
        { "stage3_pitch",        "C4",        std::nullopt },
        { "stage3_pitch",        "0x40",      std::nullopt },
        { "stage3_pitch",        "6.4e1",     std::nullopt },
        { "stage3_pitch",        "+64",       64.0f },
        { "stage1_acc_amount",   "-8",        -8.0f },
        { "stage1_acc_amount",   "-9",        std::nullopt },
        { "stage1_gate",         "0.05",      0.05f },
        { "stage1_gate",         "0.04",      std::nullopt },
        { "stage1_gate",         ".5",        0.5f },
        { "stage1_gate",         "0x.8p0",    std::nullopt },
        { "stage1_probability",  "0",         0.0f },
        { "stage1_probability",  "",          std::nullopt },
        { "global_rate",         "1/8T",      5.0f },
        { "global_rate",         "1/8t",      5.0f },
        { "global_rate",         "11",        11.0f },
        { "global_rate",         "12",        std::nullopt },
        { "global_rate",         "1/7",       std::nullopt },
        { "transpose_rate",      "1/4",       0.0f },
        { "scale_type",          "Natural Minor", 2.0f },
        { "chain_step1_memory",  "M6",        6.0f },
        { "scale_on",            "on",        1.0f },
        { "scale_on",            "Off",       0.0f },
        { "scale_on",            "1",         1.0f },
        { "scale_on",            "0.5",       std::nullopt },
        { "scale_on",            "yes",       std::nullopt },
    };

    // Both sides are optionals, so a refusal and a value of zero stay apart: "0" has to give 0.0f,
    // while an empty text has to give nothing.
    for (const auto& c : cases)
        EXPECT_EQ (hosting::parsePlainValue (definition (c.id), c.text), c.plain) << c.id << " = '" << c.text << "'";
}

TEST (HostState, WrapsAndUnwrapsThePluginBytes)
{
    const char bytes[] = "\x56\x43\x32\x21 plug-in bytes";
    // One less than the array's size leaves out the terminating zero, which is no part of the
    // state.
    const juce::MemoryBlock own (bytes, sizeof (bytes) - 1);
    juce::MemoryBlock unwrapped;

    ASSERT_TRUE (hosting::extractPluginState (hosting::wrapPluginState (own), unwrapped));
    EXPECT_EQ (unwrapped, own);

    // Bytes that were never wrapped are refused, not handed back as they are.
    EXPECT_FALSE (hosting::extractPluginState (own, unwrapped));
}
} // namespace quorva::test
