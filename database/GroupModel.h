/*
    A group: an ordered list of device numbers (rows of Groups and
    GroupDevices). Library groups have a name, a number and a folder; private
    groups belong to one tweak of a look. Message thread, except that the
    scripting thread reads a tweak group's devices while a script runs.
*/
#pragma once

#include "database/DbModel.h"

class GroupModel : public DbModel
{
public:
    explicit GroupModel (int rowId = 0) : DbModel ("Groups", "GroupID", rowId) {}

    std::vector<int> getDeviceNumbers() const;
    juce::String getName() const;
    int isLibraryGroup() const;
    // A library group's name; a private group's devices such as "1/3,5,7/8".
    juce::String getDisplayName() const;
    bool isUsedByTweaks() const;
    // A tweak or a palette reference of a look uses the group.
    bool isUsedByLooks() const;

    // Replaces the device list as a whole; announces.
    void setDevices (std::vector<int> deviceNumbers);
    // Appends the devices in this order, numbered from 0; silent. False when a row was not stored.
    bool insertDevices (const std::vector<int>& deviceNumbers);
    // number -1: one above the highest library-group number. Announces library groups only.
    void create (bool isLibraryGroup, const juce::String& name, const juce::String& folder,
                 std::vector<int> deviceNumbers, int number);
    // What deleteGroup did: deleted the group, or refused (nothing deleted) because a look uses it.
    enum class DeleteResult { deleted, usedByLooks };
    // Silent; refused while a tweak or a palette reference still uses the group: the
    // window that asked shows getDeleteRefusedText under deleteRefusedTitle.
    [[nodiscard]] DeleteResult deleteGroup();
    static constexpr const char* deleteRefusedTitle = "Delete group";
    static juce::String getDeleteRefusedText();

    bool findLibraryGroupByNumber (int number);
    bool findLibraryGroupByName (const juce::String& name);
    bool findByName (const juce::String& name);

    static std::vector<GroupModel> getLibraryGroups();

    // The display text of device numbers: runs upwards by 1 as "first/last", items separated by ",".
    static juce::String formatDeviceList (const std::vector<int>& deviceNumbers);
};
