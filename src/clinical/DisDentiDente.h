#pragma once
// The tooth being drawn, shared by the outline and the symbols of the chart.
#include "clinical/DisDentiForm.h"

namespace curavel {

struct TDisDentiForm::Dente {
    CoordinateDente c;
    double R = 0;     // half the crown's diameter
    int D = 0, L = 0; // crown diameter, tooth length
    int H = 0, W = 0, disposizione = 0;
    bool singolo = false;
    QString t2; // the second tooth of a span (the first for one tooth)
    double cx() const { return c.CX; }
    double cy() const { return c.CY; }
    double sx() const { return c.VersoX; }
    double sy() const { return c.VersoY; }
    // inside the crown towards the roots, and along the roots (1: their tip)
    double corona(double k) const { return c.CY - k * R * c.VersoY; }
    double profondita(double f) const { return c.CY - f * (L - R) * c.VersoY; }
};

} // namespace curavel
