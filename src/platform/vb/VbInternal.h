#pragma once
// Shared by the helpers' own files only: decimal digits of a number.
#include <QtCore/QString>
#include <string>

namespace vb::detail {

// |value| = 0.digits x 10^exponent; digits hold no leading or trailing zero, empty for zero.
struct Digits {
    std::string digits;
    int exponent = 0;
    bool negative = false;

    bool isZero() const { return digits.empty(); }
    void trim();
    void roundTo(int decimals);       // half away from zero
    std::string integerPart() const;  // empty below 1
    char fractionDigit(int i) const;  // i-th digit after the point
};

Digits digitsOf(double v);
Digits digitsOf(qint64 v);
QString generalNumber(double v, QChar decimal, bool leadingZero);

}  // namespace vb::detail
