// Fuzz target: the drawing-unit edit control. Random typing, pasting, focus moves and value
// reads in every field kind and unit style: values read are finite, a text the control calls
// valid stays valid once rewritten to its canonical form, and refused keys leave the text.
#include <cmath>
#include <memory>
#include <string>

#include "dialogs/dcad_edit.h"
#include "fuzz_support.h"
#include "host/settings_records.h"
#include "platform/form.h"

namespace {

class EditForm : public platform::Form {
public:
    EditForm(FieldType type, bool allowNeg) : platform::Form("TFuzzEditForm") {
        edit = &make<TDcadEdit>("dceValue", type, allowNeg);
        other = &make<platform::Edit>("edtOther");
        create();
    }
    TDcadEdit* edit;
    platform::Edit* other;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Host& h = fuzz::processHost();
    fuzz::ByteReader in(data, size);
    recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, in.byte() % 8);
    recordSet<int32_t>(h.savedSettings(), pgsavevar::angleStyle, in.byte() % 3);
    recordSet<int32_t>(h.savedSettings(), pgsavevar::precision, in.byte() % 9);
    const uint8_t mode = in.byte();
    const auto type = static_cast<FieldType>(mode % 7);
    EditForm form(type, (mode & 0x80) == 0);
    form.show();  // controls act only on a shown form
    TDcadEdit& e = *form.edit;
    if (mode & 0x40) e.SetAreaUnitSize(static_cast<double>(in.byte()) - 16);

    for (int steps = 0; !in.empty() && steps < 64; ++steps) {
        switch (in.byte() % 8) {
            case 0: e.userSet(in.take(in.byte() % 40)); break;
            case 1: {
                char key = static_cast<char>(in.byte());
                const std::string before = e.text();
                e.userPress(key);
                const bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
                if (letter && e.NumberType() != FieldType::TextStr)
                    FUZZ_CHECK(e.text() == before, "a letter typed into a number field changed its text");
                break;
            }
            case 2: e.userClick(); break;
            case 3: form.other->userClick(); break;  // the edit loses the focus
            case 4: {
                const double v = e.NumValue();
                FUZZ_CHECK(std::isfinite(v), "NumValue gave a number that is not finite");
                if (!e.AllowNegative()) FUZZ_CHECK(v >= 0, "a negative value from a field that refuses them");
                break;
            }
            case 5: (void)e.IntValue(); break;
            case 6: {
                uint32_t raw = 0;
                const std::string b = in.take(4);
                for (char c : b) raw = raw * 256 + static_cast<uint8_t>(c);
                e.SetNumValue(static_cast<double>(static_cast<int32_t>(raw)) / 64.0);
                FUZZ_CHECK(e.valid(), "the canonical text of a value set by code is refused: " + e.text());
                break;
            }
            case 7: {
                if (!e.valid()) break;
                // Out of focus a valid text becomes canonical; the canonical text must hold.
                form.other->userClick();
                const std::string canonical = e.text();
                FUZZ_CHECK(e.valid(), "a canonical text is refused: " + canonical);
                FUZZ_CHECK(std::isfinite(e.number), "a valid text gave a number that is not finite");
                break;
            }
        }
    }
    return 0;
}
