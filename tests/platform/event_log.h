// A test form whose controls write every event they fire into one log.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit.h"

// Collects control events as text in the order they fire, so a test can compare one list with what
// it expects. hook sets the four handlers shared by all controls, and hookChange adds the change
// event for types that have one. LoggedForm lays out its controls, hooks them to the log it is
// given and then creates itself. The log has to outlive the use of the form, because each handler
// keeps a pointer to it.
struct EventLog {
    std::vector<std::string> events;
    void hook(platform::Control& c) {
        // Copied into each handler, so an entry keeps the name the control had when it was hooked.
        const std::string n = c.name;
        c.onClick = [this, n] { events.push_back(n + ":click"); };
        c.onEnter = [this, n] { events.push_back(n + ":enter"); };
        c.onExit = [this, n] { events.push_back(n + ":exit"); };
        // The key is logged as a number, which keeps control characters readable: Enter gives
        // key13. k is left unchanged, so logging does not swallow the key.
        c.onKeyPress = [this, n](char& k) { events.push_back(n + ":key" + std::to_string(static_cast<int>(k))); };
    }
    template <class T>
    void hookChange(T& c) {
        hook(c);
        const std::string n = c.name;
        c.onChange = [this, n] { events.push_back(n + ":change"); };
    }
};

// Edit, spin edit, list, check box, two radio buttons on a panel and one in a group box,
// radio group, OK (default, result OK) and Cancel (cancel, result Cancel).
class LoggedForm : public platform::Form {
public:
    explicit LoggedForm(EventLog& log) : Form("TfmLogged", "fmLogged") {
        setCaption("Logged");
        setBounds(0, 0, 400, 300);
        ed.setBounds(10, 10, 100, 21);
        se.setBounds(10, 40, 100, 21);
        se.minValue = 1;
        se.maxValue = 50;
        cbx.setBounds(10, 70, 100, 21);
        cbx.items = {"Default", "Default / 2", "Default / 3"};
        cb.setBounds(10, 100, 100, 17);
        rg.setBounds(200, 10, 150, 90);
        rg.items = {"A", "B", "C"};
        pnl.setBounds(200, 110, 150, 60);
        rb1.setBounds(5, 5, 100, 17);
        rb2.setBounds(5, 30, 100, 17);
        gb.setBounds(10, 130, 150, 60);
        rb3.setBounds(5, 20, 100, 17);
        btnOK.setBounds(230, 230, 75, 25);
        btnOK.isDefault = true;
        btnOK.modalResult = platform::ModalResult::OK;
        btnCancel.setBounds(310, 230, 75, 25);
        btnCancel.isCancel = true;
        btnCancel.modalResult = platform::ModalResult::Cancel;
        log.hookChange(ed);
        log.hookChange(se);
        log.hookChange(cbx);
        // The panel and the group box are not hooked and leave no entries.
        for (platform::Control* c : std::initializer_list<platform::Control*>{&cb, &rg, &rb1, &rb2, &rb3, &btnOK, &btnCancel})
            log.hook(*c);
        // Comes last, when bounds, items and handlers are in place.
        create();
    }
    platform::Edit ed{this, "ed"};
    platform::SpinEdit se{this, "se"};
    platform::ComboBox cbx{this, "cbx"};
    platform::CheckBox cb{this, "cb", "Check"};
    platform::RadioGroup rg{this, "rg", "Group"};
    // Members are built in the order of declaration, so a container has to stand before the radio
    // buttons that take it as parent.
    platform::Panel pnl{this, "pnl"};
    platform::RadioButton rb1{&pnl, "rb1", "One"};
    platform::RadioButton rb2{&pnl, "rb2", "Two"};
    platform::GroupBox gb{this, "gb", "Other"};
    platform::RadioButton rb3{&gb, "rb3", "Three"};
    platform::Button btnOK{this, "btnOK", "OK"};
    platform::Button btnCancel{this, "btnCancel", "Cancel"};
};
