#include "app/DesktopOpener.h"

namespace
{
// Openers still running; finished ones are reaped at the next call.
OwnedArray<ChildProcess>& openers()
{
    static OwnedArray<ChildProcess> running;
    return running;
}
} // namespace

bool openWithDesktop (const String& pathOrAddress)
{
    auto& running = openers();
    for (int i = running.size(); --i >= 0;)
        if (! running[i]->isRunning())
            running.remove (i);

    auto opener = std::make_unique<ChildProcess>();
    // A leading "-" would be read as an option by the opener.
    const auto argument = pathOrAddress.startsWith ("-") ? "./" + pathOrAddress : pathOrAddress;
    if (! opener->start (StringArray { "xdg-open", argument }, 0))
        return false;
    running.add (opener.release());
    return true;
}
