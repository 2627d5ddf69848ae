// TDcadEdit: the edit box for a length, an angle, a number, text or an area. It keeps a
// value beside its text, converts through the host's unit and angle notation, refuses keys
// that cannot belong to its kind (with a beep) and turns to its error colour when left
// with text that does not parse. Dialog code reads and writes NumValue / IntValue.
#pragma once

#include <string>

#include "platform/edit.h"

enum class FieldType { Distance, DecDegrees, DegMinSec, IntegerNum, DecimalNum, TextStr, Area };

class TDcadEdit : public platform::Edit {
public:
    TDcadEdit(platform::Control* parent, std::string name, FieldType type = FieldType::Distance,
              bool allowNegative = true);

    // Fields.
    FieldType datatype = FieldType::Distance;
    double number = 0;
    double AreaUnit = 0;  // square drawing units per typed unit; <= 0: by the unit style
    bool allowNeg = true;
    platform::TColor validClr;
    platform::TColor errorClr = 255;
    std::string initialTxt;

    // Design-time properties.
    FieldType NumberType() const { return datatype; }
    void SetNumberType(FieldType t) { datatype = t; }
    double AreaUnitSize() const { return AreaUnit; }
    void SetAreaUnitSize(double v) { AreaUnit = v; }
    bool AllowNegative() const { return allowNeg; }
    void SetAllowNegative(bool on) { allowNeg = on; }
    platform::TColor ColorError() const { return errorClr; }
    void SetColorError(platform::TColor c) { errorClr = c; }

    // Parses the text into number; true when it is a value of the field's kind. An
    // untouched field (text still initialTxt) keeps the number code set; without the
    // focus a valid text is rewritten to its canonical form.
    bool valid();
    double NumValue();
    void SetNumValue(double x);
    int IntValue();
    void SetIntValue(int n);
    // Background valid or error colour; the font white on dark backgrounds, else black.
    void ShowValidity(bool ok);
    // The canonical text of the current number.
    std::string CanonicalText() const;

    void doEnter() override;
    void doExit() override;
    void keyPress(char& key) override;
};
