/*
    Whether a patch is loaded: the fixture-proxy factory's loaded flag as the
    engine reads it. Until it is set every frame is all zero. The factory sets
    it with release ordering after it has written the engine's channel tables,
    and clears it before it rebuilds them; the merge reads it with acquire.
    Any thread.
*/
#pragma once

void setPatchLoaded (bool loaded);
bool isPatchLoaded();
