// Renames a row of the library window through its edit dialog, as the user does.
#pragma once

#include "editors/LibraryTree.h"
#include "editors/LibraryWindow.h"
#include "support/ScriptedDialogService.h"

inline void renameInLibraryWindow (ScopedScriptedDialogs& dialogs, int section, int id, const juce::String& name)
{
    auto& tree = getLibraryWindow()->getPanel().getTree();
    tree.rebuild (0);
    auto* items = tree.getSection (section);
    for (int i = 0; i < items->getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (items->getSubItem (i)); item->getId() == id)
            item->setSelected (true, true);
    dialogs->clear();
    dialogs->answerFields ({ name, "", "" });
    getLibraryWindow()->getPanel().editSelectedItem();
}
