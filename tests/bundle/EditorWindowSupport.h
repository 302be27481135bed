#pragma once

#include "BundleTestSupport.h"
#include "support/TemporaryFolder.h"

#include <dlfcn.h>
#include <cstdlib>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Opening the built plug-in's editor in a real window on an X display. */
namespace quorva::test
{
/** Without a window manager the toolkit asks for atoms that do not exist; Xlib's default
    handler would end the process on the first such error. */
inline int ignoreXError (void*, void*)     { return 0; }

inline bool haveDisplay()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;

    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                return (setHandler (ignoreXError), true);

        return false;
    }();

    return installed;
}

/** Runs the host's message loop for a while, processing blocks as a playing host does. */
inline void runHost (hosting::HostHarness& host, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        host.processBlock (host.getBlockSize());
        juce::Thread::sleep (5);
    }
}

/** Grabs the whole X screen into a PNG when QUORVA_EDITOR_PICTURES names a folder. */
inline void grabScreen (const juce::String& name)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("QUORVA_EDITOR_PICTURES", {}));

    if (folder.getFullPathName().isEmpty() || ! folder.createDirectory())
        return;

    const auto target = folder.getChildFile (name + ".png").getFullPathName();
    const auto command = "xwd -root -silent | /usr/bin/convert xwd:- png:" + target.quoted();
    EXPECT_EQ (std::system (command.toRawUTF8()), 0) << command;
}

/** Points the per-user folders (HOME) at a temporary folder for the test's lifetime. */
struct TemporaryHome
{
    TemporaryHome()
    {
        previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
    }

    juce::File settingsFile() const
    {
        return folder.getChildFile (".config/Marrowton/QUORVA SEQ/UI Settings.xml");
    }

    const quorva::test::TemporaryFolder temporary { "quorva-home" };
    const juce::File folder = temporary.folder;
    juce::String previous;
};

/** Runs an xdotool command on the X display, as a user's mouse and keyboard would act, while
    the host's message loop goes on and blocks are processed. */
inline void userDoes (hosting::HostHarness& host, const juce::String& xdotoolCommand)
{
    std::thread user ([xdotoolCommand] { std::system (("xdotool " + xdotoolCommand).toRawUTF8()); });
    runHost (host, 500);
    user.join();
    runHost (host, 200);
}

/** The editor in a window of its own at the top-left corner of the screen. */
struct OpenWindow
{
    explicit OpenWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
    }

    ~OpenWindow()   { delete editor; }

    juce::AudioProcessorEditor* editor;
};
} // namespace quorva::test
