/*
    The base of the programmer's attribute editors: a title button and the
    attribute of every selected fixture that the editor writes. It keeps
    each attribute as its PatchedFixtureID and its index in the fixture's
    attribute list and looks the proxies up again whenever it uses them, so
    no proxy outlives a patch reload. The title button lights while the
    selection's tweak stores the attribute; pressing it lit takes the
    attribute back from every tweak the selection's edits wrote. An editor
    that holds no value shows the level that leaves the first device as it
    stands, follows it while shown (the panel refreshes it), and writes
    nothing for showing it. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

#include <optional>
#include <utility>
#include <vector>

class AttributePanel;
class AttributeProxy;
class DmxEngineLayer;
class ProgrammerPanel;

class AttributeEditor : public Component,
                        public Button::Listener
{
public:
    AttributeEditor (AttributePanel* owner, const String& title);
    ~AttributeEditor() override;

    // Appends the attribute (ignores null); lights the title when the selection's tweak stores it.
    // The first one loads the controls.
    void addProxy (AttributeProxy* proxy);
    // Loads the controls from the first attribute again.
    void refreshFromLayer();
    // The same with the stage levels the panel took once for all its editors (see shownLayer).
    void refreshFromLayer (DmxEngineLayer* stageLevels);
    // As a press begins: an editor that holds no value shows where the device stands at that
    // moment, so the press starts there; the values shown are kept until the press records.
    void followStage();
    // A press on it goes on, or a value is being typed into one of its text boxes.
    bool isInUse() const;

    void buttonClicked (Button* button) override;
    void mouseDown (const MouseEvent& event) override;

    // The attributes, looked up in the patch now; a fixture that left the patch is skipped.
    std::vector<AttributeProxy*> getProxies() const;
    AttributeProxy* getFirstProxy() const;
    int getProxyCount() const { return (int) proxyRefs.size(); }

    bool isActive() const { return active; }
    bool isSelected() const { return selected; }
    void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }
    // Title on and active: the editor holds a value of the selection's tweak.
    void markActive();
    // Marks the editor active when the selection's tweak now stores its attribute.
    void updateActive();
    TextButton& getTitleButton() { return titleButton; }
    int getTitleHeight() const { return titleButton.getHeight(); }
    int getTitleWidth() const { return titleButton.getWidth(); }

protected:
    ProgrammerPanel& programmer() const;
    DmxEngineLayer* layer() const;
    // Where the controls read the first attribute: the programmer's layer while the editor
    // holds a value, else the level that layer must hold, at its place among the layers, to
    // leave the stage as it is (before inversion, masters, highlight and direct control, below
    // the overrides that mix over it, without its own effects' movement), so a touch that
    // moves nothing changes nothing and a first drag starts where the device is.
    DmxEngineLayer* shownLayer() const;
    // Loads the controls from the first attribute in shownLayer().
    void loadFromLayer() { loadFrom (shownLayer()); }
    // Loads the controls from the first attribute in source, writing nothing.
    virtual void loadFrom (DmxEngineLayer* source) = 0;
    // Keeps the values the editor shows for each attribute as a press begins, so that its
    // record can tell whether the press moved any (followStage does it too).
    void noteValuesAtPress();
    // Records every attribute in one transaction, shows the selection's tweak and renders the
    // look; a press that moved nothing leaves the programmer's layer at its place.
    void record();
    // After a write that was not stored, the rendered layer holds the look as stored:
    // the title and the controls show that, not what was dragged.
    void showStoredState();

    AttributePanel* panel;
    String attributeName;
    TextButton titleButton;
    bool selected = false;
    bool active = false;

private:
    struct ProxyRef
    {
        int patchedFixtureId;
        int attributeIndex;
    };
    std::vector<ProxyRef> proxyRefs;
    // Each attribute's values as the press found them (see followStage); none outside a press.
    std::optional<std::vector<std::vector<std::pair<int, int>>>> valuesAtPress;
    // Whether the layer now holds other values than the press found (true without a press).
    bool movedSincePress() const;
};
