// A fresh host made current for each test, with its home in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/dcal.h"
#include "host/host.h"
#include "host/settings_records.h"

// Gives each test its own host::Host, installed as the current one before the body runs, because
// the free functions the tests call are not handed a host. setStyles writes three numbers into the
// saved settings of h, and line adds an entity and returns it filled in.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() /
               ("qelvane-host-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run with the same process id and test name. The folder
        // itself is not made here.
        std::filesystem::remove_all(home);
        h.setHome(home.string());
        host::setCurrent(&h);
    }
    void TearDown() override {
        // Done before h, a member, is destroyed with the fixture.
        host::setCurrent(nullptr);
        std::filesystem::remove_all(home);
    }
    void setStyles(int32_t unit, int32_t angle, int32_t precision) {
        recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, unit);
        recordSet<int32_t>(h.savedSettings(), pgsavevar::angleStyle, angle);
        recordSet<int32_t>(h.savedSettings(), pgsavevar::precision, precision);
    }
    entity line(point a, point b) {
        entity e;
        ent_init(e, entLin);
        e.line.linpt1 = a;
        e.line.linpt2 = b;
        ent_add(e);
        return e;
    }
    host::Host h;
    std::filesystem::path home;
};
