/*
    A help window (window kind 8) showing one page of the program's "Help"
    folder, centred on the window of the component that asked for it. Each
    request opens a new window; its close button deletes it. The page is shown
    by HtmlView, our own viewer (the build has no web-browser component).
    Message thread only.
*/
#pragma once

#include "app/HtmlView.h"
#include "app/SnapWindow.h"

class HtmlHelpWindow : public SnapWindow
{
public:
    // Callers pass the width 600, the height 350 and the translated title "Help".
    HtmlHelpWindow (Component* anchor, const String& pageName, int width, int height, const String& title);

    // The page's address: the page name itself when it holds "http", else the file in the Help folder.
    static String getAddressForPage (const String& pageName);

    void closeButtonPressed() override;

    // Help windows belong to nobody: the quit deletes the ones still open.
    static void deleteOpenWindows();

    HtmlView* browser = nullptr; // owned as the window's content
};
