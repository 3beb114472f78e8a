#pragma once
// Typing aids and text conversions shared by the windows and the data layer.
#include <QtCore/QString>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "platform/vb/Vb.h"

class QLineEdit;

// Keeps the date mask of a box ("__/____" kind 1, "__/__/____" kind 2) in shape
// while the user types, and moves the caret or the focus on.
void SaisieDate(QLineEdit* boite, int16_t genre);
// A number box entered by Tab, a click or the program selects its whole
// content, so that what is typed replaces it.
void SelectionneAuFocus(std::initializer_list<QLineEdit*> boites);
// "yyyymm" with a month from 1 to 12.
bool MoisValide(const QString& texte);
// Exactly n decimal digits (of any script) read by the number reader; false otherwise.
bool ChiffresSaisis(const QString& texte, int n, int32_t& valeur);
// A year typed: empty (0) or four digits, blanks around it ignored.
bool AnneeSaisie(const QString& texte, int32_t& annee);
// A month typed "mm/yyyy" as yyyymm, the month from 1 to 12; false (0) otherwise.
bool MoisAnneeSaisi(const QString& texte, int32_t& yyyymm);
// The first comma turned into a point.
QString VirguleEnPoint(const QString& texte);
// The plural of a label in the language in effect.
QString Pluriel(const QString& libelle);
// A name typed in capitals gets a capital on each word only; an abbreviation
// (Sigle) stays as typed.
void Capitalise(QString& texte);
// A text written all in capitals: a letter that has a case, none in lower case.
bool EnCapitales(const QString& texte);
// A name of one word of at most four letters (USA, DRC, IGT, DOCG): an
// abbreviation, whose capitals are its own.
bool Sigle(const QString& texte);
// The apostrophes names are written with (' ’ ‘ ʼ, and a typist's ´ ` ′):
// one apostrophe for finding a name, whichever a list or a keyboard wrote.
bool EstApostrophe(QChar c);
// The text with each of them written '.
QString ApostrophesDroites(const QString& texte);
// The four i's of Turkish (I ı, İ i) that other languages case otherwise: a
// text holding I, İ or ı may name in capitals what is stored in small letters
// (KAVAKLIDERE: Kavaklıdere), or the reverse.
bool IsAmbigus(const QString& texte);
enum class CasseTurque { Minuscules, Majuscules, Titre };
// The text with its i's cased as Turkish cases them: all small (I: ı, İ: i),
// all capitals (i: İ, ı: I), or a capital at the start of each word; its other
// letters as written (the cellar's comparison ignores their case).
QString IsTurcs(const QString& texte, CasseTurque casse);
// A name's key for finding it among names already read: apostrophes one,
// trailing blanks off, case folded; its i's folded as most languages fold them
// (I, İ: i), or, turque, as Turkish does (I: ı, İ: i). A name is the same as
// another when either key is.
QString CleDeRecherche(const QString& nom, bool turque);
// A wine's full name, as every window, list and printout writes it: its
// title and article (a "." or nothing counts as none), then its name; one
// blank (or the one given) between them, none after an article ending in an
// apostrophe; an article opening the name takes a capital.
QString NomCompletVin(const QString& titre, const QString& article, const QString& nom, QChar blanc = u' ');
// The same as the printouts head it: the first letter in upper case.
QString NomVinImprime(const QString& titre, const QString& article, const QString& nom);

// Two decimals, halves away from zero, as the picture "000000.00" rounds them.
double ArrondiDeuxDecimales(double valeur);

// Why a drinking window cannot be: the drink-after month (yyyymm) later than the
// drink-before one, or the peak's first year after its last; empty when it can
// (a side left empty always can).
QString FenetreBoireRefusee(int32_t apres, int32_t avant);
// yyyymm as "mm/yyyy", the mask when 0.
QString MoisAffiche(int32_t yyyymm);
// The peak's two years of MntOri (first year + last year / 10000), "" when 0.
void AnneesApogee(double mntOri, QString& apo1, QString& apo2);
// A name typed for a column of that width: when longer, it is cut between
// characters and the user is told what is kept.
QString NomCoupe(const QString& texte, int largeur);
// A vintage: a year of four digits from 1800 to 2200, or "." for none.
bool MillesimeValide(const QString& texte);
QString ApogeeRefusee(const QString& premiere, const QString& derniere);

// A currency rate prices can be converted with: above 0 (a rate of 0 or below
// comes only from a file made elsewhere).
inline bool TauxUtilisable(double taux)
{
    return taux > 0 && taux < HUGE_VAL;
}

// The unit price of a movement in the reference currency, by the currency's rate.
template <class Mouvement, class Devise> void ConvDevise(Mouvement& mvt, const Devise& devise)
{
    mvt.DevOri = devise.DevCod;
    if (!TauxUtilisable(devise.Taux))
        throw vb::Error(11, QStringLiteral("Division by zero"), QStringLiteral("ConvDevise"));
    mvt.PrixUE = ArrondiDeuxDecimales(mvt.PrixUn / devise.Taux);
}
