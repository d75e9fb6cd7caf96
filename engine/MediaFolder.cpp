/*
 * Keeps a show's media in a folder named after the show file, and turns stored relative paths into
 * files inside it. resolve checks the text of a path first and, if the file exists, also where its
 * links lead. copyInto brings a file in without replacing a different one of the same name, using
 * sameContent to tell whether the copy is already there.
 */
#include "engine/MediaFolder.h"

#include "core/OutsideText.h"

#include <climits>
#include <cstdlib>

namespace
{
// The path with every link resolved; empty when it does not exist.
juce::String realPathOf (const juce::File& file)
{
    char buffer[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return textFromOutsideBytes (buffer);
}

bool isAbsoluteText (const juce::String& path)
{
    return path.startsWithChar ('/') || path.startsWithChar ('\\')
        || (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':');
}
} // namespace

juce::File MediaFolder::forShow (const juce::String& showPath)
{
    return juce::File (showPath + ".MEDIA");
}

bool MediaFolder::resolve (const juce::File& folder, const juce::String& storedPath, juce::File& result)
{
    result = juce::File();
    if (isAbsoluteText (storedPath))
        return false;

    // Splitting at both slashes lets a path stored with backslashes work here. Only a whole part
    // equal to ".." is refused, so a name such as "a..b" passes.
    auto parts = juce::StringArray::fromTokens (storedPath, "/\\", {});
    if (parts.contains (".."))
        return false;
    parts.removeEmptyStrings();
    parts.removeString (".");

    const auto file = folder.getChildFile (parts.joinIntoString ("/"));
    // A missing file has no real path to compare, so it is accepted on its text alone and the
    // caller still gets its location.
    if (file.exists())
    {
        const auto realFolder = realPathOf (folder);
        const auto realFile = realPathOf (file);
        // The added slash keeps a sibling such as "show.MEDIA2" from matching "show.MEDIA"; it
        // also refuses a path that names the folder itself.
        if (realFolder.isEmpty() || ! realFile.startsWith (realFolder + "/"))
            return false;
    }
    result = file;
    return true;
}

bool MediaFolder::sameContent (const juce::File& a, const juce::File& b)
{
    if (a.getSize() != b.getSize())
        return false;
    juce::FileInputStream ia (a), ib (b);
    if (! ia.openedOk() || ! ib.openedOk())
        return false;
    juce::HeapBlock<char> ba (65536), bb (65536);
    for (;;)
    {
        const int na = ia.read (ba, 65536);
        const int nb = ib.read (bb, 65536);
        if (na != nb || std::memcmp (ba, bb, (size_t) juce::jmax (0, na)) != 0)
            return false;
        if (na <= 0)
            return true;
    }
}

MediaFolder::CopyResult MediaFolder::copyInto (const juce::File& folder, const juce::File& source, juce::File& target)
{
    target = folder.getChildFile (source.getFileName());
    auto result = CopyResult::copied;
    if (target.exists())
    {
        // The path comparison comes first, so a source already in the folder is reused without
        // being read.
        if (target == source || sameContent (source, target))
            return CopyResult::reused;
        // Another file already holds the name: the show keeps it as it is.
        target = folder.getNonexistentChildFile (source.getFileNameWithoutExtension(), source.getFileExtension(), true);
        result = CopyResult::renamed;
    }

    // Through a temporary file, so that a failed copy leaves no half file under the name.
    juce::TemporaryFile temporary (target);
    if (! source.copyFileTo (temporary.getFile()) || ! temporary.overwriteTargetFileWithTemporary())
        return CopyResult::failed;
    return result;
}
