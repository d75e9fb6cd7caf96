#include "database/AskUntilStored.h"
#include "database/HalvixDatabase.h"

bool askUntilStored (const juce::String& notStoredText, const std::function<bool()>& ask,
                     const std::function<void()>& store)
{
    while (ask())
    {
        ScopedTransaction transaction (notStoredText);
        store();
        if (transaction.commit())
            return true;
    }
    return false;
}
