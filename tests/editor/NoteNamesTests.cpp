/*
 * Checks that note names and numbers convert into each other for MIDI notes 0 to 127, and that
 * text which is neither gives the caller's fallback.
 */
#include "editor/controls/NoteNames.h"

#include <gtest/gtest.h>

namespace quorva::test
{
TEST (NoteNames, ShowTheNameWithTheNumberMiddleCInOctaveFour)
{
    EXPECT_EQ (noteNameWithNumber (60), "C4 (60)");
    EXPECT_EQ (noteNameWithNumber (61), "C#4 (61)");
    EXPECT_EQ (noteNameWithNumber (0), "C-1 (0)");
    EXPECT_EQ (noteNameWithNumber (127), "G9 (127)");

    for (int note = 0; note <= 127; ++note)
        EXPECT_EQ (noteFromText (noteNameWithNumber (note), -1), note) << note;
}

TEST (NoteNames, TypedNumbersAndNamesGiveTheirNoteAndAnythingElseTheFallback)
{
    struct Case { const char* typed; int note; };

    // No valid row stands for 55, so that result means the text was refused. Cb4 and B#3 cross the
    // octave line, 60 - 1 = 59 and 59 + 1 = 60, and in "C4 (70)" the number wins over the name.
    for (const auto& c : { Case { "62", 62 }, Case { " 62 ", 62 }, Case { "D4", 62 }, Case { "d4", 62 }, Case { "D#4", 63 },
                           Case { "Eb4", 63 }, Case { "Cb4", 59 }, Case { "B#3", 60 }, Case { "C-1", 0 }, Case { "F#-1", 6 },
                           Case { "G9", 127 }, Case { "A4 (69)", 69 }, Case { "C4 (70)", 70 }, Case { "-3", -3 },
                           Case { "", 55 }, Case { "H4", 55 }, Case { "D", 55 }, Case { "D4x", 55 }, Case { "4-5", 55 },
                           Case { "-", 55 }, Case { "()", 55 }, Case { " C4", 60 } })
        EXPECT_EQ (noteFromText (c.typed, 55), c.note) << '"' << c.typed << '"';
}
} // namespace quorva::test
