/*
    The page of the programmer's "Attributes" tab: one editor per attribute
    of the fixtures selected in the device browser, stacked in a scrolling
    column. An editor holds the matching attribute of every selected fixture
    and writes the same value to each. The editors keep PatchedFixtureIDs
    only as lastSelection; proxies are looked up again on every build.
    While the panel is shown, the editors that hold no value follow the
    stage: when the engine reports a change, the stage levels are taken once
    for all of them. Message thread only.
*/
#pragma once

#include "app/ColouredViewport.h"

#include <cstdint>
#include <vector>

class AttributeEditor;
class DmxEngineLayer;
class FixtureProxy;
class ProgrammerPanel;

class AttributePanel : public ColouredViewport,
                       private Timer
{
public:
    explicit AttributePanel (ProgrammerPanel* owner);
    ~AttributePanel() override;

    // Builds the editors for a selection; nothing when it equals the last one.
    void createEditors (const std::vector<int>& patchedFixtureIds);
    // Every editor reads its value again, those holding none from one take of the stage levels.
    void refreshEditors();
    // Deletes the editors: the next createEditors builds anew.
    void clearEditors();
    void resized() override;

    ProgrammerPanel* getProgrammer() const { return programmer; }
    const std::vector<AttributeEditor*>& getEditors() const { return editors; }
    // The selected fixtures that have a proxy, in selection order, looked up now.
    std::vector<FixtureProxy*> getFixtures() const;
    const std::vector<int>& getLastSelection() const { return lastSelection; }

    // The height of an editor in the column for a panel width.
    static int editorHeight (const AttributeEditor& editor, int width);

    // How often a shown panel looks for a change of the stage.
    static constexpr int stageCheckMs = 100;

private:
    void addEditor (AttributeEditor* editor);
    void deleteEditors();
    void timerCallback() override;
    // The stage levels for every editor holding no value, taken now.
    DmxEngineLayer* takeStageLevels() const;

    ProgrammerPanel* programmer;
    Component* content;
    std::vector<AttributeEditor*> editors;
    std::vector<int> lastSelection;
    // The engine's change count the editors last followed.
    uint64_t followedVersion = 0;
};
