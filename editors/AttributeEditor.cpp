/*
 * Links one attribute control to the programmer: it shows levels, records touches into the
 * selection's tweaks and takes them back when the lit title is pressed. The active flag steers
 * what is read, with the programmer's layer used while it is set and the stage levels otherwise. A
 * press should run followStage or noteValuesAtPress first and record afterwards, because record
 * compares against the values noted there. Both record and the title button write in a transaction
 * and then render the look.
 */
#include "editors/AttributeEditor.h"
#include "app/GuiPalette.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "editors/AttributePanel.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "fixtures/FixtureProxy.h"
#include "fixtures/FixtureProxyFactory.h"

#include <algorithm>

AttributeEditor::AttributeEditor (AttributePanel* owner, const String& title)
    : Component ("AttributeEditor"), panel (owner), attributeName (title), titleButton (title)
{
    const Font font ("Arial", (float) GuiPalette::smallFontSize, Font::bold);
    // The button flips its own toggle before buttonClicked runs, so buttonClicked sets the state
    // itself.
    titleButton.setClickingTogglesState (true);
    // Wide enough for the title in the look-and-feel's button font too.
    const int width = (int) std::ceil (font.getStringWidthFloat (title)) + 10;
    titleButton.setBounds (0, 0, jmax (width, titleButton.getBestWidthForHeight (25)), 25);
    titleButton.addListener (this);
    addAndMakeVisible (titleButton);
}

AttributeEditor::~AttributeEditor()
{
    titleButton.removeListener (this);
}

ProgrammerPanel& AttributeEditor::programmer() const
{
    return *panel->getProgrammer();
}

DmxEngineLayer* AttributeEditor::layer() const
{
    return programmer().getLayer();
}

DmxEngineLayer* AttributeEditor::shownLayer() const
{
    if (active)
        return layer();
    return DmxEngine::getInstance()->takeStageLevels (layer());
}

void AttributeEditor::addProxy (AttributeProxy* proxy)
{
    if (proxy == nullptr || proxy->fixture == nullptr)
        return;
    auto& list = proxy->fixture->attributes;
    // An attribute missing from its fixture's list gets the list's size as its index, which
    // getProxies rejects as out of range.
    const auto index = (int) std::distance (list.begin(), std::find (list.begin(), list.end(), proxy));
    proxyRefs.push_back ({ proxy->fixture->patchedFixtureId, index });
    if (programmer().hasAttributeTweak (proxy))
        markActive();
    // Loaded after the active mark, because that mark decides which layer is read.
    if (proxyRefs.size() == 1)
        loadFromLayer();
}

std::vector<AttributeProxy*> AttributeEditor::getProxies() const
{
    std::vector<AttributeProxy*> proxies;
    auto* factory = FixtureProxyFactory::getInstanceWithoutCreating();
    if (factory == nullptr)
        return proxies;
    for (auto& ref : proxyRefs)
    {
        auto* fixture = factory->getFixtureProxy (ref.patchedFixtureId);
        if (fixture != nullptr && ref.attributeIndex < (int) fixture->attributes.size())
            proxies.push_back (fixture->attributes[(size_t) ref.attributeIndex]);
    }
    return proxies;
}

AttributeProxy* AttributeEditor::getFirstProxy() const
{
    const auto proxies = getProxies();
    return proxies.empty() ? nullptr : proxies.front();
}

void AttributeEditor::markActive()
{
    titleButton.setToggleState (true, dontSendNotification);
    active = true;
}

void AttributeEditor::refreshFromLayer()
{
    loadFromLayer();
}

void AttributeEditor::refreshFromLayer (DmxEngineLayer* stageLevels)
{
    loadFrom (active ? layer() : stageLevels);
}

void AttributeEditor::followStage()
{
    // An active editor already reads the programmer's layer, so only an inactive one is reloaded.
    // This comes before the values are noted, so that both describe the same moment.
    if (! active)
        loadFromLayer();
    noteValuesAtPress();
}

void AttributeEditor::noteValuesAtPress()
{
    valuesAtPress.emplace();
    for (auto* proxy : getProxies())
        valuesAtPress->push_back (programmer().getAttributeChannelValues (proxy, shownLayer()));
}

bool AttributeEditor::movedSincePress() const
{
    if (! valuesAtPress.has_value())
        return true;
    const auto proxies = getProxies();
    // When a fixture has left the patch since the press, the two lists can no longer be paired by
    // index, so this counts as a move.
    if (proxies.size() != valuesAtPress->size())
        return true;
    for (size_t i = 0; i < proxies.size(); ++i)
        if (programmer().getAttributeChannelValues (proxies[i]) != (*valuesAtPress)[i])
            return true;
    return false;
}

namespace
{
bool isTypedInto (const Component& component)
{
    if (auto* label = dynamic_cast<const Label*> (&component); label != nullptr && label->isBeingEdited())
        return true;
    const auto& children = component.getChildren();
    // Searches nested children too, as the text box may sit several levels down.
    return std::any_of (children.begin(), children.end(), [] (const Component* c) { return isTypedInto (*c); });
}
} // namespace

bool AttributeEditor::isInUse() const
{
    return isMouseButtonDown (true) || isTypedInto (*this);
}

void AttributeEditor::showStoredState()
{
    // Unlike updateActive, this can also switch the editor off.
    active = programmer().hasAttributeTweak (getFirstProxy());
    titleButton.setToggleState (active, dontSendNotification);
    loadFromLayer();
}

void AttributeEditor::updateActive()
{
    if (! active && programmer().hasAttributeTweak (getFirstProxy()))
        markActive();
}

void AttributeEditor::mouseDown (const MouseEvent&)
{
    for (auto* editor : panel->getEditors())
        editor->setSelected (editor == this);
}

void AttributeEditor::buttonClicked (Button* button)
{
    if (button != &titleButton)
        return;
    if (! active)
    {
        // The click has lit the title, but only a stored value may light it, so it is put out
        // again.
        titleButton.setToggleState (false, dontSendNotification);
        return;
    }
    active = false;
    titleButton.setToggleState (false, dontSendNotification);

    auto& p = programmer();
    {
        ScopedTransaction transaction (TRANS ("The programmer change was not recorded"));
        // The tweaks are looked up again for each attribute, since removing an earlier one may
        // have deleted some. The break leaves only the channel loop, so the remaining tweaks are
        // still handled.
        for (auto* proxy : getProxies())
            for (auto& tweak : p.findTweaksOfSelection())
                for (auto [channel, value] : p.getAttributeChannelValues (proxy))
                    if (tweak.removeAttributeValue (channel))
                        break; // the emptied tweak is gone
    }
    // The render puts back what the layer stops driving; an effect of the look runs on.
    p.renderWorkingLook();
    // Released or refused, the editors show what the selection's tweaks hold now. This
    // editor is deleted with the others: nothing of it is touched after.
    p.reloadAttributeEditors();
}

void AttributeEditor::record()
{
    auto& p = programmer();
    // A press that stores the levels it found moves nothing on the stage: the programmer's
    // layer stays where it is among the layers.
    const bool moved = movedSincePress();
    // Cleared once compared, so a later record without a press counts as moved.
    valuesAtPress.reset();
    bool stored = true;
    {
        ScopedTransaction transaction (TRANS ("The programmer change was not recorded"));
        for (auto* proxy : getProxies())
            p.recordAttributeTweak (proxy);
        // The block closes the transaction before the tweak is shown and the look is rendered; the
        // result is kept for the check at the end.
        stored = transaction.commit();
    }
    p.showTweakOfSelection();
    p.renderWorkingLook (moved);
    if (! stored)
        showStoredState();
}
