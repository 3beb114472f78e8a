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

// Numbers in windows and printouts are written by vb::Format, in the session's
// marks, and typed ones read by LitNombre(texte, forme, MarqueUtilisateur()),
// which takes back whatever vb::Format wrote.

// The user's decimal mark: the one numbers are shown with (MarquesDeSession).
MarqueDecimale MarqueUtilisateur();

// The locale the desktop writes numbers in, as the C library and Qt take it
// from the environment (LC_ALL, then LC_NUMERIC, then LANG); "C" when none is set.
QString LocaleNombresBureau();
// Sets the marks every window shows numbers with (vb::Format) and reads them
// with (MarqueUtilisateur): the desktop's; where the desktop sets none (C,
// POSIX) or a decimal mark other than a point or a comma, those of the
// language of the texts. Run when that language is chosen.
void MarquesDeSession(const QString& bureau = LocaleNombresBureau());

// The field's own message, with what was wrong when the number was ambiguous
// or had too many decimals.
QString MessageNombre(const QString& messageChamp, const NombreLu& lu, const QString& texte);
// A field's upper bound as its refusal names it, in the session's marks:
// thousands grouped, decimals only when it has some.
QString BorneAffichee(const FormeNombre& forme);
// The refusal of a typed number (a message key holding |1): its upper bound named.
QString MessageBorne(const QString& cle, const FormeNombre& forme);

// A currency written with an imported price names this code, or one of these
// codes ("$"); false when it names none that the program knows.
bool DeviseNomme(const QString& devise, const QString& code);
