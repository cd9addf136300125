#pragma once
// A part of the main window: each page of the wizard is a base of TSaverForm that holds
// its page's controls and handlers under the names the window is known by, and builds
// them into its tab when the window asks. What a page needs of the rest of the window
// (the other pages, navigation, the error report) it reaches through form().
class TSaverForm;

template <class Page> class WizardPart {
protected:
    TSaverForm &form() { return static_cast<TSaverForm &>(static_cast<Page &>(*this)); }
    const TSaverForm &form() const { return static_cast<const TSaverForm &>(static_cast<const Page &>(*this)); }
};
