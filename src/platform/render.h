// Pictures of forms: every control drawn at its place with its caption and state, so a
// person can look at any dialog; and the listener that writes one when a form is shown
// and when it closes (the host program's --snapshots DIR).
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/operator.h"

namespace platform {

class Form;

// One piece of text the renderer placed, in picture pixels.
struct RenderedText {
    std::string text;
    std::string control;  // name of the control it belongs to ("" for the form's caption)
    int x = 0, y = 0, width = 0, height = 0;
};

struct FormPicture {
    bool ok = false;  // the PNG was written
    int width = 0;
    int height = 0;
    std::vector<RenderedText> texts;
};

// Draws the whole window (caption bar, frame, client area with the showing controls).
QELVANE_PLATFORM_API Canvas renderFormCanvas(Form& form, std::vector<RenderedText>* texts = nullptr);
// Draws the form and writes it as PNG.
QELVANE_PLATFORM_API FormPicture renderForm(Form& form, const std::string& pngPath);

// Writes DIR/<ClassName>-<seq>.png each time a form is shown and each time it closes;
// seq counts the pictures of this writer from 1. The folder is created when missing.
class QELVANE_PLATFORM_API SnapshotWriter : public PlatformListener {
public:
    explicit SnapshotWriter(std::string dir);
    void formShown(Form& form) override;
    void formClosed(Form& form) override;
    const std::vector<std::string>& written() const { return written_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    void snap(Form& form);
    std::string dir_;
    int seq_ = 0;
    std::vector<std::string> written_;
    std::vector<std::string> errors_;
};

}  // namespace platform
