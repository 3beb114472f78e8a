#pragma once
// The one reader of the numbers the program takes in, typed in a window or
// read from an import file: a decimal comma or point, thousands marks when the
// reading is certain, a currency beside an imported price. Whatever else is
// refused, never read in part.
#include <QtCore/QString>

// What a field takes.
struct FormeNombre {
    double min = 0;
    double max = 0;
    int decimales = 2;          // most decimals that count (trailing zeros do not); 0: whole; -1: any
    bool videVautZero = true;   // an empty field reads as 0; otherwise it is refused
    bool positif = false;       // 0 itself is refused
    bool devise = false;        // a currency sign or code may stand before or after
    bool tousChiffres = false;  // digits of other scripts read for their value (typed by the user)
};

// Typed fields.
inline constexpr FormeNombre kFormeQuantite{1, 99999, 0, false, false, false, true};
inline constexpr FormeNombre kFormePrix{0, 999999.99, 2, true, false, false, true};
inline constexpr FormeNombre kFormeVolume{0, 1000, 3, false, true, false, true};
inline constexpr FormeNombre kFormeTaux{0, 1000000, -1, false, true, false, true};
// A year, a month or a day typed as digits.
inline constexpr FormeNombre kFormeChiffres{0, 99999999, 0, false, false, false, true};
// A count of bottles that may be none (an import's quantities, the collars of a line).
inline constexpr FormeNombre kFormeQuantiteOuZero{0, 99999, 0, true, false, false};
// An imported price may carry its currency and more decimals (rounded when stored).
inline constexpr FormeNombre kFormePrixImport{0, 999999.99, -1, true, false, true};

// The mark taken as the decimal one where a single mark before three digits
// could be either ("1.234"). Unknown: such a number is refused as ambiguous.
// A mark the file itself showed (`sure`) also makes the other one a thousands mark.
struct MarqueDecimale {
    QChar marque;
    bool sure = false;
};

struct NombreLu {
    enum Etat { Bon, Vide, PasUnNombre, HorsBornes, TropDeDecimales, Ambigu };
    Etat etat = PasUnNombre;
    double valeur = 0;
    bool vide = false;  // nothing was written (read as 0 where the field allows it)
    QString devise;     // the currency written beside the number, as written
    QChar decimale;     // the decimal mark the text showed beyond doubt, if any
    bool ok() const { return etat == Bon; }
};

NombreLu LitNombre(const QString& texte, const FormeNombre& forme, MarqueDecimale attendue = {});

// The decimal digits of other scripts (Arabic-Indic, fullwidth...) as their ASCII digits.
QString ChiffresAscii(const QString& texte);

// The user's decimal mark: that of the system's number format.
MarqueDecimale MarqueUtilisateur();

// The field's own message, with what was wrong when the number was ambiguous
// or had too many decimals.
QString MessageNombre(const QString& messageChamp, const NombreLu& lu, const QString& texte);
// The refusal of a typed price (a message key holding |1): its upper bound
// written in the marks the user types with.
QString MessagePrix(const QString& cle);

// A currency written with an imported price names this code, or one of these
// codes ("$"); false when it names none that the program knows.
bool DeviseNomme(const QString& devise, const QString& code);
