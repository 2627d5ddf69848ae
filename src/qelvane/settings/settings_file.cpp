// The settings store: opening at start-up, per-key access to the settings file, window
// positions in the shared file.
#include "settings/settings_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/ini_file.h"

namespace {

// What opening the store fixes for the rest of the run. Kept process-wide rather than in
// MacroState: it is made of paths (std::string, not valid as zero bytes), belongs to the
// process like the files themselves, and is only ever rebuilt whole by OpenSettingsStore.
struct Store {
    std::string product;
    std::string sharedFile;
    std::string settingsFile;
    std::string previousFolder;
    bool loadingPositions = false;
    // The settings file, read once and written through for the rest of the run.
    platform::IniFile settings{std::string()};
};

Store& store() {
    static Store s;
    return s;
}

std::string hostFolder(int32_t which) {
    char buf[256] = {};
    getpath(buf, which);
    buf[255] = '\0';
    return buf;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string withSeparator(std::string folder) {
    if (!folder.empty() && !isSeparator(folder.back())) folder += '/';
    return folder;
}

// Folders compared without regard to case or to a closing separator.
bool sameFolder(const std::string& a, const std::string& b) {
    std::string x = withSeparator(a), y = withSeparator(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        auto cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
        if (std::tolower(cx) != std::tolower(cy) && !(isSeparator(x[i]) && isSeparator(y[i]))) return false;
    }
    return true;
}

// Keeps the current settings file as "-old" (replacing an earlier one) and copies the old
// folder's file in its place.
bool replaceWithOld(const std::string& settingsFile, const std::string& oldFile) {
    const std::string kept = settingsFile + "-old";
    if (platform::fileExists(kept) && !platform::deleteFile(kept)) return false;
    return platform::moveFile(settingsFile, kept) && platform::copyFile(oldFile, settingsFile, false);
}

platform::IniFile& settingsIni() { return store().settings; }

// A window position or size read from the shared file, kept to a sane screen (a large
// one: 7680 x 4320 pixels) so that a broken file cannot ask for gigabytes of window.
constexpr int32_t kScreenWidth = 7680, kScreenHeight = 4320;
int32_t onScreen(FormEdge edge, int32_t v) {
    switch (edge) {
        case FormEdge::Left: return std::clamp(v, -kScreenWidth, kScreenWidth);
        case FormEdge::Top: return std::clamp(v, -kScreenHeight, kScreenHeight);
        case FormEdge::Width: return std::clamp(v, 0, kScreenWidth);
        case FormEdge::Height: return std::clamp(v, 0, kScreenHeight);
    }
    return v;
}

}  // namespace

bool OpenSettingsStore(const char* product) {
    store() = Store{};
    Store s;
    s.product = product != nullptr ? product : "";

    const std::string support = hostFolder(6);
    const std::string sharedDir = support + "quillmoor";
    if (!platform::directoryExists(sharedDir)) {
        if (!platform::forceDirectories(sharedDir)) {
            platform::MessageDlg("Failed to create required directory (" + support + "quillmoor" + ")" +
                                     "\r\n" + "\r\n" + "Macro will exit",
                                 platform::MsgType::Error, platform::mbOK);
            return false;
        }
    }
    s.sharedFile = sharedDir + "/" + "quillmoor.ini";

    std::string question;
    auto failure = [&question]() {
        platform::MessageDlg("Initialisation Failure (" + question + ")" + "\r\n" + "\r\n" + "Macro will exit",
                             platform::MsgType::Error, platform::mbOK);
        return false;
    };

    platform::IniFile shared(s.sharedFile);
    const std::string macroFolder = hostFolder(4);
    if (!shared.exists() && !shared.writeString(s.product, "PathMCR", macroFolder)) return failure();
    std::string previous = shared.readString(s.product, "PathMCR", "");
    if (!shared.writeString(s.product, "PathMCR", macroFolder)) return failure();
    if (previous.empty()) {
        if (!shared.writeString(s.product, "PathMCR", macroFolder)) return failure();
        previous = macroFolder;
    }
    s.settingsFile = macroFolder + s.product + ".ini";

    std::error_code same;
    if (!sameFolder(previous, macroFolder) && !std::filesystem::equivalent(previous, macroFolder, same)) {
        const std::string oldFile = withSeparator(previous) + s.product + ".ini";
        const bool oldExists = platform::fileExists(oldFile);
        const bool currentExists = platform::fileExists(s.settingsFile);
        if (oldExists && !currentExists) {
            if (!platform::copyFile(oldFile, s.settingsFile, false)) return failure();
        } else if (oldExists && currentExists) {
            question = std::string("Settings for this macro are stored in a file in your macro path.\r\n\r\n") +
                       "Last time you used the macro this path was:" + "\r\n" + previous + "\r\n" + "\r\n" +
                       "It is now:" + "\r\n" + macroFolder + "\r\n" + "\r\n" +
                       "Would you like to copy settings from the previous path to the current one?";
            auto answer = platform::MessageDlg(question, platform::MsgType::Confirmation,
                                               platform::mbYes | platform::mbNo);
            if (answer == platform::ModalResult::Yes && !replaceWithOld(s.settingsFile, oldFile))
                return failure();
        }
    }
    s.previousFolder = previous;
    s.loadingPositions = false;
    s.settings = platform::IniFile(s.settingsFile);
    store() = s;
    return true;
}

const std::string& SettingsProduct() { return store().product; }
const std::string& SettingsFilePath() { return store().settingsFile; }
const std::string& SharedFilePath() { return store().sharedFile; }
const std::string& PreviousMacroFolder() { return store().previousFolder; }

int32_t ReadSettingInt(const std::string& key, int32_t def) {
    if (store().settingsFile.empty()) return def;
    return settingsIni().readInteger(store().product, key, def);
}

double ReadSettingReal(const std::string& key, double def) {
    if (store().settingsFile.empty()) return def;
    return settingsIni().readFloat(store().product, key, def);
}

std::string ReadSettingStr(const std::string& key, const std::string& def) {
    if (store().settingsFile.empty()) return def;
    return settingsIni().readString(store().product, key, def);
}

bool WriteSettingInt(const std::string& key, int32_t value) {
    if (store().settingsFile.empty()) return false;
    return settingsIni().writeInteger(store().product, key, value);
}

bool WriteSettingReal(const std::string& key, double value) {
    if (store().settingsFile.empty()) return false;
    return settingsIni().writeFloat(store().product, key, value);
}

bool WriteSettingStr(const std::string& key, const std::string& value) {
    if (store().settingsFile.empty()) return false;
    return settingsIni().writeString(store().product, key, value);
}

void RestoreFormPosition(const std::string& name, const FormEdgeGetter& get, const FormEdgeSetter& set) {
    Store& s = store();
    s.loadingPositions = true;
    platform::IniFile shared(s.sharedFile);
    if (!s.sharedFile.empty() && shared.exists()) {
        static constexpr struct {
            FormEdge edge;
            const char* suffix;
        } order[] = {{FormEdge::Left, "-left"}, {FormEdge::Width, "-width"}, {FormEdge::Top, "-top"},
                     {FormEdge::Height, "-height"}};
        for (const auto& e : order) {
            // One value that cannot be applied must not stop the others.
            try {
                // Only a value read from the file is kept on screen; the window's own stays as it is.
                const int32_t own = get(e.edge);
                const int32_t v = shared.readInteger(s.product, name + e.suffix, own);
                set(e.edge, v == own ? v : onScreen(e.edge, v));
            } catch (...) {
            }
        }
    }
    s.loadingPositions = false;
}

void StoreFormPosition(const std::string& name, int32_t left, int32_t width, int32_t top, int32_t height) {
    const Store& s = store();
    if (s.loadingPositions || s.sharedFile.empty()) return;
    platform::IniFile shared(s.sharedFile);
    if (!shared.exists()) return;
    shared.writeInteger(s.product, name + "-left", left);
    shared.writeInteger(s.product, name + "-width", width);
    shared.writeInteger(s.product, name + "-top", top);
    shared.writeInteger(s.product, name + "-height", height);
}

namespace {
// A window is known by its name, or by its class when it has none.
std::string windowName(const platform::Form& form) { return form.name.empty() ? form.className() : form.name; }
}  // namespace

void RestoreFormPosition(platform::Form& form) {
    RestoreFormPosition(
        windowName(form),
        [&form](FormEdge e) {
            switch (e) {
                case FormEdge::Left: return form.left();
                case FormEdge::Width: return form.width();
                case FormEdge::Top: return form.top();
                case FormEdge::Height: return form.height();
            }
            return 0;
        },
        [&form](FormEdge e, int32_t v) {
            switch (e) {
                case FormEdge::Left: form.setLeft(v); break;
                case FormEdge::Width: form.setWidth(v); break;
                case FormEdge::Top: form.setTop(v); break;
                case FormEdge::Height: form.setHeight(v); break;
            }
        });
}

void StoreFormPosition(const platform::Form& form) {
    StoreFormPosition(windowName(form), form.left(), form.width(), form.top(), form.height());
}

bool LoadingFormPositions() { return store().loadingPositions; }
