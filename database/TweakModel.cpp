/*
 * Stores a part of a look as a Tweaks row that points to a group and has an Effects row or
 * AttributeValues rows hanging on it. On a new handle create must run first, since it sets the row
 * id that the other methods put in their SQL and the group that addGroupDevices fills. Adding an
 * effect or changing a value is announced, whereas deletion and the made-for key are written
 * without an announcement here. When the last value is removed from a tweak without an effect, the
 * tweak deletes itself.
 */
#include "database/TweakModel.h"

#include "database/LookModel.h"

void TweakModel::create (int lookId, int group, int sortOrder)
{
    if (group == -1)
        group = database().execInsert ("INSERT INTO Groups(IsLibraryGroup, Name) VALUES(0,'')");
    groupId = group;
    // Group 0 means there is no group, either passed in or because the insert above gave none, so
    // no tweak row is made and the id becomes 0.
    setId (group == 0 ? 0
                      : database().execInsert ("INSERT INTO Tweaks(LookID, GroupID, SortOrder) VALUES("
                                               + juce::String (lookId) + "," + juce::String (group) + ","
                                               + juce::String (sortOrder) + ")"));
    announce();
}

void TweakModel::addGroupDevices (const std::vector<int>& deviceNumbers)
{
    // Uses the group that create recorded, not the GroupID column, so a handle made from a row id
    // has 0 here.
    GroupModel (groupId).insertDevices (deviceNumbers);
    announce();
}

GroupModel TweakModel::getGroup() const
{
    return GroupModel (getIntColumn ("GroupID"));
}

bool TweakModel::hasEffect() const
{
    return queryInt ("SELECT COUNT(TweakID) FROM Effects WHERE TweakID=" + juce::String (getId())) > 0;
}

EffectModel TweakModel::getEffect() const
{
    return EffectModel (queryInt ("SELECT EffectID FROM Effects WHERE TweakID = " + juce::String (getId())));
}

juce::String TweakModel::effectNameOf (const juce::String& path)
{
    const int a = path.lastIndexOfChar ('/') + 1;
    const int b = path.lastIndexOfChar ('.');
    // For "fx/wave.py" a is 3 and b is 7, giving "wave". A dot in a folder, as in "fx.d/wave",
    // gives a 5 and b 2, so everything from a onwards is taken.
    return b > a ? path.substring (a, b) : path.substring (a);
}

void TweakModel::addEffect (const juce::String& scriptPath)
{
    database().execQuery ("INSERT INTO Effects(TweakID, PythonFilename, Name) VALUES(" + juce::String (getId()) + ",'"
                          + escapedForSql (scriptPath) + "', '" + escapedForSql (effectNameOf (scriptPath)) + "')");
    announce();
}

std::vector<AttributeValueModel> TweakModel::getAttributeValues() const
{
    return makeModels<AttributeValueModel> (
        queryIds ("SELECT AttrValueID FROM AttributeValues WHERE TweakID = " + juce::String (getId())));
}

std::vector<TweakModel::ChannelValue> TweakModel::getChannelValues() const
{
    std::vector<ChannelValue> values;
    for (auto q = database().execQuery ("SELECT Channel, Value FROM AttributeValues WHERE TweakID = "
                                        + juce::String (getId()));
         ! q.eof(); q.nextRow())
        values.push_back ({ q.getIntField (0, 0), q.getIntField (1, 0) });
    return values;
}

bool TweakModel::hasAttributeValue (int channel) const
{
    return queryInt ("SELECT COUNT(Channel) FROM AttributeValues WHERE TweakID=" + juce::String (getId())
                     + " AND Channel=" + juce::String (channel))
           > 0;
}

std::vector<int> TweakModel::getValueChannels() const
{
    // Comparing NULL with = never matches, so leaving NULL channels out keeps this list in step
    // with hasAttributeValue.
    return queryIds ("SELECT Channel FROM AttributeValues WHERE TweakID=" + juce::String (getId())
                     + " AND Channel IS NOT NULL");
}

void TweakModel::setAttributeValue (int channel, int value)
{
    const auto idText = juce::String (getId());
    // Updating an existing row instead of inserting keeps one row per channel.
    if (hasAttributeValue (channel))
        database().execQuery ("UPDATE AttributeValues SET Value=" + juce::String (value) + " WHERE TweakID=" + idText
                              + " AND Channel=" + juce::String (channel));
    else
        database().execQuery ("INSERT INTO AttributeValues(TweakID, Channel, Value) VALUES(" + idText + ","
                              + juce::String (channel) + "," + juce::String (value) + ")");
    announce();
}

bool TweakModel::removeAttributeValue (int channel)
{
    database().execQuery ("DELETE FROM AttributeValues WHERE TweakID=" + juce::String (getId())
                          + " AND Channel=" + juce::String (channel));
    announce();
    // Tested even when the delete matched nothing. True tells the caller to stop using this
    // handle, because the row is gone though the id is kept.
    if (getEffect().getId() == 0 && getAttributeValues().empty())
    {
        deleteTweak();
        return true;
    }
    return false;
}

void TweakModel::deleteTweak()
{
    // Read before the deletes, because the group id comes from the Tweaks row. That row goes
    // before deleteGroup, so it no longer names the group by then.
    auto group = getGroup();
    const auto idText = juce::String (getId());
    database().execQuery ("DELETE FROM AttributeValues WHERE TweakID=" + idText);
    database().execQuery ("DELETE FROM Effects WHERE TweakID=" + idText);
    database().execQuery ("DELETE FROM Tweaks WHERE TweakID=" + idText);
    // Silent: a private group that another row still names stays.
    if (group.getId() != 0 && group.isLibraryGroup() != 1)
        (void) group.deleteGroup();
}

juce::String TweakModel::getMadeFor() const
{
    const auto group = getGroup();
    return group.getId() == 0 || group.isLibraryGroup() == 1 ? juce::String() : group.getStringColumn ("Folder");
}

void TweakModel::setMadeFor (const juce::String& selectionKey)
{
    // Silent, as the private group's devices are.
    const auto group = getGroup();
    // A library group's Folder is left alone, and getMadeFor does not read a key from one either.
    if (group.getId() != 0 && group.isLibraryGroup() != 1)
        database().execQuery ("UPDATE Groups SET Folder='" + escapedForSql (selectionKey)
                              + "' WHERE GroupID=" + juce::String (group.getId()));
}

void TweakModel::setSortPosition (int position)
{
    const LookModel look (getIntColumn ("LookID"));
    placeInSortOrder (look.getTweaks(), *this, position);
}

juce::String TweakModel::getSummaryText() const
{
    if (auto effect = getEffect(); effect.getId() != 0)
        return juce::translate ("Effect") + "=" + effect.getStringColumn ("Name");

    juce::String text;
    for (auto& value : getAttributeValues())
        text << value.getSummaryText();
    return text;
}

void TweakModel::copyContentFrom (TweakModel source)
{
    if (auto effect = source.getEffect(); effect.getId() != 0)
    {
        const int newEffectId = database().execInsert (
            "INSERT INTO Effects(TweakID, PythonFilename, Name) VALUES(" + juce::String (getId()) + ",'"
            + escapedForSql (effect.getStringColumn ("PythonFilename")) + "', '"
            + escapedForSql (effect.getStringColumn ("Name")) + "')");
        // Without a new row there is nothing to attach the parameters to.
        if (newEffectId != 0)
            EffectModel (newEffectId).copyParametersFrom (effect);
        // A tweak holds an effect or values, so a source with an effect ends the copy here.
        return;
    }
    // Goes through setAttributeValue, so a channel already held here is overwritten, other
    // channels stay, and each value is announced.
    for (auto& value : source.getAttributeValues())
        setAttributeValue (value.getChannel(), value.getValue());
}
