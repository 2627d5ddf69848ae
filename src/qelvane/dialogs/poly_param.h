// TFmPolyParam: the modal dialog in which a circle, regular polygon or rectangle profile is
// typed (whole or one half), with linked radius/diameter and radius/side-length fields and a
// thumbnail of the shape.
#pragma once

#include <optional>

#include "dialogs/dcad_edit.h"
#include "geometry/common_types.h"
#include "platform/toolkit.h"

class TFmPolyParam : public platform::Form {
public:
    TFmPolyParam();

    platform::RadioButton& rbCircle;
    TDcadEdit& dceCircRad;
    TDcadEdit& dceDiam;
    platform::RadioButton& rbPolygon;
    platform::SpinEdit& seNumSides;
    platform::Label& lblShape;
    TDcadEdit& dcePlyRadius;
    TDcadEdit& dceSideLen;
    platform::RadioButton& rbRectangle;
    TDcadEdit& dceWidth;
    TDcadEdit& dceHeight;
    platform::RadioGroup& rgPortion;
    platform::Image& Image1;
    platform::Button& btnOK;
    platform::Button& btnCancel;

    void DrawShape();

private:
    void circleFieldEntry();
    void shapeClick(platform::RadioButton& rb);
    void numSidesChange();
    void drawCircle(platform::Canvas& c, int portion);
    void drawRectangle(platform::Canvas& c, double width, double height);
    void drawPolygon(platform::Canvas& c, int sides);
    void coverHalf(platform::Canvas& c, int portion);
    void btnOKClick();

    bool firstfieldentry = true;
    bool ignoreChange = false;
    int ImageCntrX = 0, ImageCntrY = 0;
    int ImageRadius = 0;
    int penWidth = 1;
};

// The name of a regular polygon by its number of sides ("(Octagon)"); empty outside 3..20.
const char* PolygonName(int sides);

// Runs the dialog, preset from preset when it is a circle, polygon or rectangle item; the
// new item on OK, nothing on Cancel. The dialog's position is stored either way.
std::optional<tProfile> RunPolyParamDialog(const tProfile* preset);
