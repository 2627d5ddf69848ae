// The storage operations of the saved variables.
#include "settings/saved_vars.h"

#include <algorithm>
#include <cstring>

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "settings/settings_file.h"

namespace {

// Longest attribute name the host keeps.
constexpr size_t atrNameMax = sizeof(attrib{}.name) - 1;
constexpr size_t varNameMax = 12;

// Integer and string variables refuse a name the host cannot hold, and say so.
bool nameFits(const std::string& name) {
    if (name.size() <= varNameMax) return true;
    platform::MessageDlg("Atr Name (" + name + ") too long" + "\r\n" + "Kindly report this error to Quillmoor.",
                         platform::MsgType::Error, platform::mbOK);
    return false;
}

// The other operations take at most 12 characters of the name.
std::string cut(const std::string& name) { return name.substr(0, varNameMax); }

bool findVar(const std::string& name, attrib& atr) { return atr_sysfind(name.c_str(), atr); }

// Updates the attribute or creates it with the given type; fill sets the value.
template <typename Fill>
void putVar(const std::string& name, uint8_t type, Fill fill) {
    attrib atr;
    if (findVar(name, atr)) {
        atr.atrtype = type;
        fill(atr);
        atr_update(atr);
        return;
    }
    atr_init(atr, type);
    std::strncpy(atr.name, name.c_str(), atrNameMax);
    atr.name[atrNameMax] = '\0';
    fill(atr);
    atr_add2sys(atr);
}

void putStr(const std::string& name, const std::string& text) {
    putVar(name, atr_str, [&](attrib& a) {
        std::memset(a.str, 0, sizeof a.str);
        std::memcpy(a.str, text.data(), std::min(text.size(), sizeof a.str - 1));
    });
}

std::string attrText(const attrib& atr) { return std::string(atr.str, strnlen(atr.str, sizeof atr.str)); }

}  // namespace

std::string continuationName(const std::string& name) {
    // name + "^" cut to 13 characters; a host that keeps fewer gives up the name's last
    // character rather than let the continuation overwrite the first part.
    std::string n = (name + "^").substr(0, 13);
    if (n.size() > atrNameMax) n = name.substr(0, atrNameMax - 1) + "^";
    return n;
}

int32_t loadIntVar(const std::string& name, int32_t def) {
    if (!nameFits(name)) return 0;
    attrib atr;
    if (findVar(name, atr)) return atr.ival;
    return ReadSettingInt(name, def);
}

double loadRealVar(const std::string& name, double def) {
    attrib atr;
    if (findVar(cut(name), atr) && atr.atrtype == atr_rl) return atr.rl;
    return ReadSettingReal(cut(name), def);
}

bool loadBoolVar(const std::string& name, bool def) {
    attrib atr;
    if (findVar(cut(name), atr) && atr.atrtype == atr_int) return (atr.ival & 0xFF) != 0;
    return ReadSettingInt(cut(name), def ? 1 : 0) != 0;
}

std::string loadStrVar(const std::string& name, const std::string& def, bool useFile) {
    if (!nameFits(name)) return def;
    attrib atr;
    if (findVar(name, atr) && atr.atrtype == atr_str) {
        std::string text = attrText(atr);
        attrib more;
        if (text.size() == savedStrPart && findVar(continuationName(name), more) && more.atrtype == atr_str)
            text += attrText(more);
        return text;
    }
    return useFile ? ReadSettingStr(name, def) : def;
}

bool loadPointVar(const std::string& name, point& value) {
    attrib atr;
    if (!findVar(cut(name), atr) || atr.atrtype != atr_pnt) return false;
    value = atr.pnt;
    return true;
}

void saveIntVar(const std::string& name, int32_t value, bool toFile) {
    if (!nameFits(name)) return;
    putVar(name, atr_int, [&](attrib& a) { a.ival = value; });
    if (toFile) WriteSettingInt(name, value);
}

void saveBoolVar(const std::string& name, bool value, bool toFile) {
    putVar(cut(name), atr_int, [&](attrib& a) { a.ival = value ? 1 : 0; });
    if (toFile) WriteSettingInt(cut(name), value ? 1 : 0);
}

void saveRealVar(const std::string& name, double value, bool toFile) {
    putVar(cut(name), atr_rl, [&](attrib& a) { a.rl = value; });
    if (toFile) WriteSettingReal(cut(name), value);
}

void saveStrVar(const std::string& name, const std::string& value, bool toFile) {
    if (!nameFits(name)) return;
    const std::string first = value.substr(0, savedStrPart);
    putStr(name, first);
    const std::string rest = value.size() > savedStrPart ? value.substr(savedStrPart, savedStrPart) : "";
    attrib old;
    // A shorter value empties a continuation left by a longer one, so that a full first
    // part never picks up a stale tail.
    if (!rest.empty() || findVar(continuationName(name), old)) putStr(continuationName(name), rest);
    if (toFile) WriteSettingStr(name, first);
}

void savePointVar(const std::string& name, const point& value) {
    putVar(cut(name), atr_pnt, [&](attrib& a) { a.pnt = value; });
}
