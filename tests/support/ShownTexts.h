// The texts the framework's widgets of a component tree draw, read through the
// widgets' own getters: button and tab texts, labels, slider texts, combo box
// items, table headers, property rows and sections, group titles, tooltips,
// window titles and the items of the program's trees; and the menus the
// widgets open themselves on a click (a table header's, an edit box's, an
// empty combo box's). The text in edit boxes is left out: it is tested where
// they open.
#pragma once

#include "app/HalvixTreeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shownTexts
{
inline void addItemTexts (juce::TreeViewItem* item, juce::StringArray& texts)
{
    if (item == nullptr)
        return;
    if (auto* halvix = dynamic_cast<HalvixTreeItem*> (item))
        texts.add (halvix->text);
    for (int i = 0; i < item->getNumSubItems(); ++i)
        addItemTexts (item->getSubItem (i), texts);
}

// The items of a menu and of its submenus.
inline void addMenu (const juce::PopupMenu& menu, juce::StringArray& texts)
{
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        texts.add (i.getItem().text);
}

inline void add (juce::Component& c, juce::StringArray& texts)
{
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        texts.add (button->getButtonText());
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        texts.add (label->getText());
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        texts.add (slider->getTextFromValue (slider->getValue()));
    if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
    {
        for (int i = 0; i < combo->getNumItems(); ++i)
            texts.add (combo->getItemText (i));
        if (combo->getNumItems() == 0)
            texts.add (combo->getTextWhenNoChoicesAvailable());
    }
    if (auto* header = dynamic_cast<juce::TableHeaderComponent*> (&c))
    {
        for (int i = 0; i < header->getNumColumns (true); ++i)
            texts.add (header->getColumnName (header->getColumnIdOfIndex (i, true)));
        // What a right click on the first column's title opens.
        if (header->isPopupMenuActive())
        {
            juce::PopupMenu menu;
            header->addMenuItems (menu, header->getColumnIdOfIndex (0, true));
            addMenu (menu, texts);
        }
    }
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&c); editor != nullptr && editor->isPopupMenuEnabled())
    {
        juce::PopupMenu menu;
        editor->addPopupMenuItems (menu, nullptr);
        addMenu (menu, texts);
    }
    if (auto* row = dynamic_cast<juce::PropertyComponent*> (&c))
        texts.add (row->getName());
    if (auto* panel = dynamic_cast<juce::PropertyPanel*> (&c))
        texts.addArray (panel->getSectionNames());
    if (auto* group = dynamic_cast<juce::GroupComponent*> (&c))
        texts.add (group->getText());
    if (auto* tips = dynamic_cast<juce::SettableTooltipClient*> (&c))
        texts.add (tips->getTooltip());
    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&c))
        texts.add (window->getName());
    if (auto* tree = dynamic_cast<juce::TreeView*> (&c))
    {
        auto* root = tree->getRootItem();
        if (root != nullptr && ! tree->isRootItemVisible())
            for (int i = 0; i < root->getNumSubItems(); ++i)
                addItemTexts (root->getSubItem (i), texts);
        else
            addItemTexts (root, texts);
    }
    for (auto* child : c.getChildren())
        add (*child, texts);
}

// Every shown text of every window on the desktop.
inline juce::StringArray onTheDesktop()
{
    juce::StringArray texts;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        add (*desktop.getComponent (i), texts);
    return texts;
}
} // namespace shownTexts
