/*
    Removes the programmer's temporary looks and temporary cue lists (IsTemp 1)
    that a previous run left in the show file, with the rows that hang on them.
    Run by the show database when a show is opened; message thread.
*/
#pragma once

void deleteTemporaryLooksAndCuelists();
