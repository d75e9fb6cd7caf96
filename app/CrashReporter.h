/*
    The crash-report layer: the three set-up calls of the crash reporter the
    program was designed around. On a fatal signal it writes a short report
    (program, version, signal, backtrace) into the application-data folder and
    lets the signal end the process. Call from the message thread at start-up.
*/
#pragma once

enum : unsigned
{
    BTF_NONE = 0,
    BTF_DETAILEDMODE = 1,
    BTF_EDITMAIL = 2,
    BTF_ATTACHREPORT = 4,
    BTF_LISTPROCESSES = 8,
    BTF_SHOWADVANCEDUI = 16,
    BTF_SCREENCAPTURE = 32
};

void BT_SetAppName (const char* appName);
void BT_SetFlags (unsigned flags);
void BT_InstallSehFilter();

// Where reports go (the application-data folder); set before installing.
void BT_SetReportFolder (const char* folder);
