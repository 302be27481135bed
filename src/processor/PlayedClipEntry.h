#pragma once

#include <cstddef>

/** Entry points of the plug-in's module for a program that hosts it in its own process (the
    command-line tools, the bundle tests): they reach the instance made last, on the thread that
    runs the host's message loop, between blocks. A host's plug-in API has no way to ask for what
    played; these are looked up by name in the loaded module. */
namespace quorva::playedClipEntry
{
/** Receives an AS PLAYED clip: its Standard MIDI File (no bytes when nothing played), the whole
    bars it spans and the events lost while they were recorded. */
using Receiver = void (*) (void* context, const void* midiFile, std::size_t size, int bars, unsigned long long lostEvents);

/** int (int bars, Receiver, void* context): the last `bars` bars (all kept when `bars` < 1);
    0 when no instance lives. */
using ClipEntry = int (*) (int bars, Receiver receive, void* context);
constexpr const char* clipEntryName = "quorvaAsPlayedClip";

/** int (): takes in what was recorded, as the instance's timer does; 0 when no instance lives. */
using DrainEntry = int (*)();
constexpr const char* drainEntryName = "quorvaDrainPlayed";
} // namespace quorva::playedClipEntry
