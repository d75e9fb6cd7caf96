/*
 * Builds one editor per attribute for the selected fixtures, stacks them in a scrolling column and
 * keeps their values current. createEditors takes the layout from the first fixture and attaches
 * the matching attribute of each further one. After that, refreshEditors reloads on request, while
 * a timer reloads the editors that hold no value whenever the engine's content version moves on.
 * lastSelection ties this together: it decides whether a rebuild is needed and which fixtures are
 * looked up.
 */
#include "editors/AttributePanel.h"
#include "app/GuiPalette.h"
#include "database/PatchedFixtureModel.h"
#include "editors/AttributeEditors.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngine.h"
#include "fixtures/FixtureProxy.h"
#include "fixtures/FixtureProxyFactory.h"

AttributePanel::AttributePanel (ProgrammerPanel* owner)
    : ColouredViewport (GuiPalette::darkerColour), programmer (owner), content (new Component())
{
    content->setVisible (true);
    // Passing true hands content to the viewport, which deletes it.
    setViewedComponent (content, true);
    setScrollBarsShown (true, false);
    startTimer (stageCheckMs);
}

AttributePanel::~AttributePanel()
{
    stopTimer();
    deleteEditors();
}

std::vector<FixtureProxy*> AttributePanel::getFixtures() const
{
    std::vector<FixtureProxy*> list;
    auto* factory = FixtureProxyFactory::getInstance();
    // An ID without a proxy is skipped, so the result can be shorter than the selection.
    for (int id : lastSelection)
        if (auto* fixture = factory->getFixtureProxy (id))
            list.push_back (fixture);
    return list;
}

void AttributePanel::deleteEditors()
{
    // The children of content are the editors themselves, so the pointers in the list dangle until
    // it is cleared on the next line.
    content->deleteAllChildren();
    editors.clear();
}

void AttributePanel::clearEditors()
{
    deleteEditors();
    // Without this, createEditors would take the same selection for unchanged and leave the panel
    // empty.
    lastSelection.clear();
}

void AttributePanel::addEditor (AttributeEditor* editor)
{
    editors.push_back (editor);
    content->addAndMakeVisible (editor);
}

void AttributePanel::createEditors (const std::vector<int>& patchedFixtureIds)
{
    if (patchedFixtureIds == lastSelection)
        return;
    deleteEditors();
    lastSelection = patchedFixtureIds;
    const auto fixtures = getFixtures();
    const ProgrammerPanel::ScopedSelectionTweaks tweaks (*programmer);

    // Fixtures of different modes have no attribute list in common, so only a dimmer is offered,
    // and nothing at all when none has one.
    if (! haveSameFixtureMode (patchedFixtureIds))
    {
        const bool anyDimmer = std::any_of (fixtures.begin(), fixtures.end(),
                                            [] (FixtureProxy* f) { return f->dimmer != nullptr; });
        if (anyDimmer)
        {
            auto* editor = new SimpleEditor (this, TRANS ("Dimmer"));
            addEditor (editor);
            for (auto* fixture : fixtures)
                editor->addProxy (fixture->dimmer);
        }
        resized();
        return;
    }

    for (size_t f = 0; f < fixtures.size(); ++f)
    {
        // Attributes are paired by position: the third of every fixture goes to editors[2], built
        // from the first fixture's third.
        size_t k = 0;
        for (auto* attribute : fixtures[f]->attributes)
        {
            if (f == 0)
                addEditor (createAttributeEditor (this, *attribute));
            if (k < editors.size())
                editors[k]->addProxy (attribute);
            ++k;
        }
    }
    resized();
}

DmxEngineLayer* AttributePanel::takeStageLevels() const
{
    return DmxEngine::getInstance()->takeStageLevels (programmer->getLayer());
}

void AttributePanel::refreshEditors()
{
    const ProgrammerPanel::ScopedSelectionTweaks tweaks (*programmer);
    DmxEngineLayer* stage = nullptr;
    for (auto* editor : editors)
    {
        // A level recorded elsewhere (the command line) makes the editor hold a value of the tweak.
        editor->updateActive();
        // The stage levels are fetched once, for the first editor without a value, and then
        // shared.
        if (stage == nullptr && ! editor->isActive())
            stage = takeStageLevels();
        editor->refreshFromLayer (stage);
    }
}

void AttributePanel::timerCallback()
{
    if (! isShowing())
        return;
    // Read before the editors load, so a change during the pass still differs at the next tick.
    const auto version = DmxEngine::getContentVersion();
    if (version == followedVersion)
        return;
    bool allFollowed = true;
    DmxEngineLayer* stage = nullptr;
    for (auto* editor : editors)
    {
        if (editor->isActive())
            continue;
        // A press or a typed value holds what it started from until it ends; the editor follows after.
        if (editor->isInUse())
        {
            // Leaves followedVersion behind, so the next tick tries again.
            allFollowed = false;
            continue;
        }
        if (stage == nullptr)
            stage = takeStageLevels();
        editor->refreshFromLayer (stage);
    }
    if (allFollowed)
        followedVersion = version;
}

int AttributePanel::editorHeight (const AttributeEditor& editor, int width)
{
    if (auto* position = dynamic_cast<const PanTiltEditor*> (&editor))
        return width + (position->hasFineSliders() ? 90 : 45);
    if (dynamic_cast<const ColourEditor*> (&editor) != nullptr)
        return width + 50;
    return editor.getHeight();
}

void AttributePanel::resized()
{
    ColouredViewport::resized();
    const int w = getWidth();
    const int v = getMaximumVisibleWidth();
    int total = 8;
    // Summed with the full width, while the layout below uses the width left beside the scroll
    // bar. Heights grow with width, so the content is never too short.
    for (auto* editor : editors)
        total += editorHeight (*editor, w) + 8;
    content->setBounds (0, 0, w, total);

    int y = 8;
    for (auto* editor : editors)
    {
        const int h = editorHeight (*editor, v);
        editor->setBounds (8, y, v - 16, h);
        y += h + 8;
    }
}
