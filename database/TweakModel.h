/*
    One row of Tweaks: one part of a look that applies either attribute
    values or one effect script to a group of devices. A private group belongs
    to its tweak alone and goes with it. Message thread.
*/
#pragma once

#include "database/AttributeValueModel.h"
#include "database/EffectModel.h"
#include "database/GroupModel.h"

class PythonParam;
struct ScriptParamText;

class TweakModel : public DbModel
{
public:
    explicit TweakModel (int rowId = 0) : DbModel ("Tweaks", "TweakID", rowId) {}

    // groupId -1 makes a new private group for this tweak.
    void create (int lookId, int groupId, int sortOrder);
    // Fills the group recorded by create.
    void addGroupDevices (const std::vector<int>& deviceNumbers);
    GroupModel getGroup() const;

    bool hasEffect() const;
    EffectModel getEffect() const;
    void addEffect (const juce::String& scriptPath);
    void setEffectParameters (const std::vector<PythonParam*>& parameters);
    void setEffectParameters (const std::vector<ScriptParamText>& parameters);

    std::vector<AttributeValueModel> getAttributeValues() const;
    struct ChannelValue
    {
        int channel, value;
    };
    // The Channel and Value columns of the same rows in the same order, read at once.
    std::vector<ChannelValue> getChannelValues() const;
    void setAttributeValue (int channel, int value);
    bool hasAttributeValue (int channel) const;
    // The channels it holds a value for, as hasAttributeValue finds them, read at once.
    std::vector<int> getValueChannels() const;
    // True when the tweak was left empty and so was deleted.
    bool removeAttributeValue (int channel);

    // Silent; a private group goes with the tweak.
    void deleteTweak();
    void setSortPosition (int position);
    juce::String getSummaryText() const;
    void copyContentFrom (TweakModel source);

    int getRecordedGroupId() const { return groupId; }

    // A private tweak that a relative level made for those devices of a larger selection
    // whose level came out differently belongs to that selection's edits: the key of the
    // selection (LookModel::selectionKey), kept in the private group's otherwise unused
    // Folder. Empty for every other tweak.
    juce::String getMadeFor() const;
    void setMadeFor (const juce::String& selectionKey);

    // The effect's display name: the file name of the path without folder and extension.
    static juce::String effectNameOf (const juce::String& scriptPath);

private:
    int groupId = 0;
};
