/*
    The import of fixture definitions from the online fixture library, as the
    patch window's "Get new fixtures..." button starts it: the optional
    library log-in, then a modal window in which the user browses the online
    library as a tree (manufacturers, then their fixtures, fetched when opened)
    and imports one fixture at a time with its progress window. Every list is
    fetched on a thread of its own behind a waiting window with Cancel, so the
    windows go on while the server answers. The log-in is kept only by the
    tree's items (and a request on its way) while the window is open: it is
    never stored, logged or shown. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixTreeView.h"

class ImportPanel;

// One node of the online library: the root (level 0), a manufacturer (1) or a fixture (2).
class ImportTreeItem final : public HalvixTreeItem
{
public:
    ImportTreeItem (ImportPanel& owner, int level, int onlineId, const String& shownText, const String& userName,
                    const String& password);

    bool mightContainSubItems() override { return level < 2; }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemClicked (const MouseEvent& e) override;

    ImportPanel& owner;
    const int level;
    const int onlineId;
    String text2, text3;
    bool childrenLoaded = false;

private:
    const String userName, password;
};

class ImportPanel final : public ColouredBox,
                          public Button::Listener
{
public:
    ImportPanel();
    ~ImportPanel() override;

    // Rebuilds the tree from the online manufacturer list; false when it is unusable (after an error
    // box) or the wait for it was cancelled.
    bool loadManufacturers (const String& userName, const String& password);

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (Button* button) override;

    // A click on an item: a fixture becomes the chosen one, anything else clears the choice.
    void itemClicked (ImportTreeItem& item);

    HalvixTreeView tree;
    TextButton importButton { TRANS ("Import fixture...") };
    ImportTreeItem* getChosenFixture() const { return chosenFixture; }

private:
    void importChosenFixture();
    void importAllFixtures();

    GroupComponent group { "group" };
    TextEditor description;
    HyperlinkButton link;
    std::unique_ptr<ImportTreeItem> root;
    ImportTreeItem* chosenFixture = nullptr;
};

class ImportWindow final : public DocumentWindow
{
public:
    ImportWindow();

    void closeButtonPressed() override;

    ImportPanel& getPanel() { return *panel; }

private:
    ImportPanel* panel; // owned as the content
};

// The box shown when the online library could not be reached.
void showLibraryUnreachable();

// Asks for the optional library log-in, then shows the import window modally over
// the window that holds the button; returns when that window is closed.
void runFixtureImport (Component* patchWindow);

// The import window while runFixtureImport shows it; null otherwise (tests drive it).
ImportWindow* getOpenImportWindow();
