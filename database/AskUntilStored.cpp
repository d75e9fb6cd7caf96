/*
 * Repeats asking and storing until the commit succeeds or the operator cancels; a cancel returns
 * before any transaction is opened.
 */
#include "database/AskUntilStored.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"

bool askUntilStored (const juce::String& notStoredText, const std::function<bool()>& ask,
                     const std::function<void()>& store)
{
    while (ask())
    {
        // Declared outside the inner block because it is read after the transaction has ended,
        // which the closing brace brings about before the box opens.
        juce::String failure;
        {
            ScopedTransaction transaction (notStoredText, &failure);
            store();
            if (transaction.commit())
                return true;
        }
        showHeldFailure (failure);
    }
    return false;
}

void showHeldFailure (const juce::String& failure)
{
    if (failure.isNotEmpty())
        getDialogService().showMessage (DialogService::Icon::none, ScopedSaveContext::failureTitle(), failure);
}
