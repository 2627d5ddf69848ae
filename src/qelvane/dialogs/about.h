// TfmAbout: the modal "About Qelvane Macro" window with the version, the distribution terms
// and a button that opens the reference manual kept beside the macro library.
#pragma once

#include <string>

#include "platform/toolkit.h"

class TfmAbout : public platform::Form {
public:
    TfmAbout();

    platform::Label& lblVersion;
    platform::Memo& Memo1;
    platform::Button& btnHelp;
    platform::Button& Button1;

    void FillTerms();
    void btnHelpClick();
};

// The path where the reference manual is looked for: the folder of the macro library file
// followed by "QelvaneMacro.pdf".
std::string ManualPath();

// Creates the window, sets the version, shows it modally and frees it.
void RunAbout();
