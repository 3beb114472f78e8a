/*
 * Turns what is typed in fields into dates, years, names and search keys, and tells what to
 * refuse. Typed years and months go through ChiffresSaisis, which leaves the reading to LitNombre;
 * a month with its year travels as one number, 202403 for March 2024, with 0 for none. Checks that
 * compare two dates return the message to show, or an empty text when nothing is refused. Plurals
 * follow gLangue.
 */
#include "base/Saisie.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <cmath>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"

// Rebuilds the whole text from its digits alone: "12" under genre 1 becomes "12/____" with the
// caret after the slash. Another genre, or a text without digits, leaves the box as it was.
void SaisieDate(QLineEdit* boite, int16_t genre)
{
    if (genre != 1 && genre != 2)
        return;
    const QString masque = genre == 1 ? QStringLiteral("__/____") : QStringLiteral("__/__/____");
    // Where the digits go in the mask.
    QList<int> places;
    for (int i = 0; i < masque.size(); ++i)
        if (masque[i] == u'_')
            places << i;
    const QString texte = boite->text();
    const int curseur = boite->cursorPosition();
    // The digits typed, in order; a separator or any other character typed is skipped.
    QString chiffres;
    int avant = 0;  // digits before the caret
    for (int i = 0; i < texte.size(); ++i)
        if (texte[i].isDigit()) {
            chiffres += texte[i];
            if (i < curseur)
                ++avant;
        }
    if (chiffres.isEmpty())
        return;
    // Backspace over a separator erases the digit before it.
    if (texte.size() == masque.size() - 1 && texte.count(u'/') < masque.count(u'/') && curseur < masque.size() &&
        masque[curseur] == u'/' && avant > 0) {
        // Erasing the slash of "12/____" gives "12____" with the caret at 2: the 2 goes and the
        // box becomes "1_/____". Otherwise the slash would just come back.
        chiffres.remove(avant - 1, 1);
        --avant;
    }
    // A box holds its own digits: one typed into a full box replaces the next
    // one, and what is beyond the mask is dropped, never passed on.
    while (chiffres.size() > places.size()) {
        // A 5 typed at the head of "12/2024" gives the digits 5122024 with avant at 1: the 1 goes,
        // leaving "52/2024".
        if (avant < chiffres.size())
            chiffres.remove(avant, 1);
        else
            chiffres.chop(1);
    }
    avant = std::min<int>(avant, static_cast<int>(chiffres.size()));
    QString t = masque;
    for (int k = 0; k < chiffres.size(); ++k)
        t[places[k]] = chiffres[k];
    boite->setText(t);
    boite->setFocus();
    if (chiffres.size() == places.size()) {
        // Complete: the focus goes on to the next control that takes it.
        QWidget* w = boite->nextInFocusChain();
        // The focus chain is a ring: coming back to the box means no other control can take the
        // focus, and it stays here.
        while (w && w != boite &&
               !((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(boite->window())))
            w = w->nextInFocusChain();
        if (w && w != boite)
            w->setFocus(Qt::TabFocusReason);
        return;
    }
    // The caret after the last digit before it, past a separator.
    int caret = avant == 0 ? 0 : places[avant - 1] + 1;
    if (caret < masque.size() && masque[caret] == u'/')
        ++caret;
    boite->setCursorPosition(caret);
}

namespace {

class SelectionTout : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Coming back to the window or closing a menu keeps the caret and selection the user had.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            return false;
        // After the click has placed the caret, and after any handler of the
        // move that wrote into the box.
        auto* boite = static_cast<QLineEdit*>(o);
        // The box is the timer's context, so one destroyed meanwhile is not touched; one that has
        // already lost the focus is not selected.
        QTimer::singleShot(0, boite, [boite] {
            if (boite->hasFocus())
                boite->selectAll();
        });
        return false;
    }
};

}  // namespace

// Each filter is a child of its box and is deleted with it.
void SelectionneAuFocus(std::initializer_list<QLineEdit*> boites)
{
    for (QLineEdit* b : boites)
        b->installEventFilter(new SelectionTout(b));
}

bool MoisValide(const QString& texte)
{
    if (texte.size() != 6)
        return false;
    const double mois = vb::Val(texte.mid(4, 2));
    return mois >= 1 && mois <= 12;
}

bool ChiffresSaisis(const QString& texte, int n, int32_t& valeur)
{
    valeur = 0;
    // Tested before LitNombre, which also takes signs, blanks and marks: "+123" has four
    // characters and would read as 123. Digits of other scripts pass, as kFormeChiffres has them
    // read for their value.
    if (texte.size() != n || !std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.isDigit(); }))
        return false;
    const NombreLu lu = LitNombre(texte, kFormeChiffres);
    if (!lu.ok())
        return false;
    valeur = static_cast<int32_t>(lu.valeur);
    return true;
}

// An empty field is accepted and leaves annee at 0, so a caller that needs a year must test for 0
// too.
bool AnneeSaisie(const QString& texte, int32_t& annee)
{
    const QString t = texte.trimmed();
    annee = 0;
    return t.isEmpty() || ChiffresSaisis(t, 4, annee);
}

// "03/2024" gives 202403. Nothing is trimmed, and a mask not filled to its end, such as "03/20__",
// is refused with yyyymm at 0.
bool MoisAnneeSaisi(const QString& texte, int32_t& yyyymm)
{
    yyyymm = 0;
    int32_t mois = 0, annee = 0;
    if (texte.size() != 7 || texte[2] != u'/' || !ChiffresSaisis(texte.left(2), 2, mois) ||
        !ChiffresSaisis(texte.mid(3), 4, annee) || mois < 1 || mois > 12)
        return false;
    yyyymm = annee * 100 + mois;
    return true;
}

QString VirguleEnPoint(const QString& texte)
{
    const qsizetype i = texte.indexOf(u',');
    if (i < 0)
        return texte;
    return texte.left(i) + u'.' + texte.mid(i + 1);
}

double ArrondiDeuxDecimales(double valeur)
{
    return vb::RoundAway(valeur, 2);
}

// A month of 0 is an open end, and equal months are accepted. With apres 202503 and avant 202501,
// the message names 03/2025 and 01/2025.
QString FenetreBoireRefusee(int32_t apres, int32_t avant)
{
    if (apres == 0 || avant == 0 || apres <= avant)
        return {};
    auto mois = [](int32_t m) { return QStringLiteral("%1/%2").arg(m % 100, 2, 10, QChar(u'0')).arg(m / 100); };
    return Lire_Lang(QStringLiteral("MVadu12002mes"), {{QStringLiteral("|1"), mois(apres)},
                                                       {QStringLiteral("|2"), mois(avant)}});
}

QString NomCoupe(const QString& texte, int largeur)
{
    const QString t = vb::Trim(texte);
    if (t.size() <= largeur)
        return t;
    // Trimmed again because the cut can fall just after a blank; the name kept may then be shorter
    // than largeur.
    const QString garde = vb::Trim(vb::LeftChars(t, largeur));
    AffMessage(Lire_Lang(QStringLiteral("MVadu12008mes"), {{QStringLiteral("|1"), t},
                                                           {QStringLiteral("|2"), QString::number(largeur)},
                                                           {QStringLiteral("|3"), garde}}),
               48, QString());
    return garde;
}

// A lone "." is accepted in place of a year. Unlike in ChiffresSaisis, the digits must be ASCII,
// the ones toInt reads.
bool MillesimeValide(const QString& texte)
{
    const QString t = texte.trimmed();
    if (t == QLatin1String("."))
        return true;
    if (t.size() != 4 || !std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const int annee = t.toInt();
    return annee >= 1800 && annee <= 2200;
}

QString ApogeeRefusee(const QString& premiere, const QString& derniere)
{
    const QString a = premiere.trimmed(), b = derniere.trimmed();
    int32_t un = 0, deux = 0;
    // Only the order is judged: a missing or unreadable year gives no message here. Emptiness is
    // tested apart because AnneeSaisie accepts an empty text.
    if (a.isEmpty() || b.isEmpty() || !AnneeSaisie(a, un) || !AnneeSaisie(b, deux) || un <= deux)
        return {};
    return Lire_Lang(QStringLiteral("MVadu12004mes"), {{QStringLiteral("|1"), a}, {QStringLiteral("|2"), b}});
}

namespace {

bool FinitParMarque(const QString& mot)
{
    return mot.endsWith(u'e') || mot.endsWith(u'a') || mot.endsWith(u'o');
}

// "bottiglia" gives "bottiglie" in Italian, "fles" gives "flessen" in Dutch, "ampolla" gives
// "ampolles" in Catalan; other languages add an s after e, a or o, as in "bouteilles".
QString RegleLangue(const QString& libelle)
{
    if (gLangue == QLatin1String("Italian")) {
        if (libelle.endsWith(u'a'))
            return libelle.left(libelle.size() - 1) + u'e';
        if (libelle.endsWith(u'o'))
            return libelle.left(libelle.size() - 1) + u'i';
        return libelle;
    }
    if (gLangue == QLatin1String("Dutch"))
        return libelle + (libelle.endsWith(u's') ? QStringLiteral("sen") : QStringLiteral("en"));
    if (gLangue == QLatin1String("Catalan"))
        return libelle.endsWith(u'a') ? libelle.left(libelle.size() - 1) + QStringLiteral("es") : libelle;
    return FinitParMarque(libelle) ? libelle + u's' : libelle;
}

}  // namespace

// A title or article of "." counts as empty. Without a title, "l'" and "Ermite" give "L'Ermite":
// an article ending in an apostrophe takes no blank, and the first letter is raised only when the
// article leads.
QString NomCompletVin(const QString& titre, const QString& article, const QString& nom, QChar blanc)
{
    auto sansPoint = [](const QString& t) {
        const QString v = vb::Trim(t);
        return v == QLatin1String(".") ? QString() : v;
    };
    const QString a = sansPoint(article);
    QString t = sansPoint(titre);
    const bool articleEnTete = t.isEmpty() && !a.isEmpty();
    if (!a.isEmpty())
        t += (t.isEmpty() ? QString() : QString(blanc)) + a;
    if (!t.isEmpty() && !a.endsWith(u'\''))
        t += blanc;
    t += vb::Trim(nom);
    if (articleEnTete)
        t[0] = t[0].toUpper();
    return t;
}

QString NomVinImprime(const QString& titre, const QString& article, const QString& nom)
{
    QString t = NomCompletVin(titre, article, nom);
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

QString Pluriel(const QString& libelle)
{
    // Words up to the fourth blank; the rest of the label stays as it is.
    QStringList mots;
    qsizetype debut = 0;
    int blancs = 0;
    while (blancs < 4) {
        const qsizetype b = libelle.indexOf(u' ', debut);
        if (b < 0)
            break;
        mots << libelle.mid(debut, b - debut);
        debut = b + 1;
        ++blancs;
    }
    mots << libelle.mid(debut);

    const bool chiffre = !libelle.isEmpty() && libelle.front().isDigit();
    // The word that takes the mark, counted from 0: the first in "caisse bois", the second in "6
    // bouteille pleine", the third in "caisse 12 bouteille". A single word, or a number and one
    // word, goes whole to RegleLangue.
    int choisi = -1;
    if (blancs == 0 || (blancs == 1 && chiffre))
        return vb::Trim(RegleLangue(libelle));
    if (blancs == 1)
        choisi = 0;
    else if (chiffre)
        choisi = 1;
    else if (!mots[1].isEmpty() && mots[1].front().isDigit())
        choisi = 2;
    else
        choisi = 1;
    if (!FinitParMarque(mots[choisi]))
        return vb::Trim(libelle);
    mots[choisi] += u's';
    return vb::Trim(mots.join(u' '));
}

bool EnCapitales(const QString& texte)
{
    // ASCII without a copy of the text.
    if (std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return std::none_of(texte.cbegin(), texte.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; }) &&
               std::any_of(texte.cbegin(), texte.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    // The first half requires a capital: digits alone equal their own uppercase and would pass the
    // second.
    return texte != texte.toLower() && texte == texte.toUpper();
}

bool Sigle(const QString& texte)
{
    const QString t = vb::Trim(texte);
    return !t.contains(u' ') && std::count_if(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); }) <= 4;
}

bool EstApostrophe(QChar c)
{
    switch (c.unicode()) {
    case u'\'':
    case u'`':
    case 0x00B4:  // ´
    case 0x2018:  // ‘
    case 0x2019:  // ’
    case 0x02BC:  // ʼ
    case 0x2032:  // ′
        return true;
    default:
        return false;
    }
}

namespace {
constexpr char16_t kIPointe = 0x0130;  // İ
constexpr char16_t kISansPoint = 0x0131;  // ı

bool EstI(QChar c)
{
    return c == u'I' || c == u'i' || c == QChar(kIPointe) || c == QChar(kISansPoint);
}

QChar IMinuscule(QChar c)
{
    return c == u'I' ? QChar(kISansPoint) : c == QChar(kIPointe) ? QChar(u'i') : c;
}

QChar IMajuscule(QChar c)
{
    return c == u'i' ? QChar(kIPointe) : c == QChar(kISansPoint) ? QChar(u'I') : c;
}
}  // namespace

// A plain small i does not count: "Pinot" gives false, "PINOT" true.
bool IsAmbigus(const QString& texte)
{
    return std::any_of(texte.cbegin(), texte.cend(),
                       [](QChar c) { return c == u'I' || c == QChar(kIPointe) || c == QChar(kISansPoint); });
}

QString IsTurcs(const QString& texte, CasseTurque casse)
{
    QString t = texte;
    bool debutMot = true;
    for (QChar& c : t) {
        if (EstI(c)) {
            const bool haut = casse == CasseTurque::Majuscules || (casse == CasseTurque::Titre && debutMot);
            c = haut ? IMajuscule(c) : IMinuscule(c);
        }
        // A letter after an apostrophe does not start a word: in Titre, "istanbul'i" gives
        // "İstanbul'i". After a blank, a hyphen or a digit it does.
        debutMot = !c.isLetter() && !EstApostrophe(c);
    }
    return t;
}

QString CleDeRecherche(const QString& nom, bool turque)
{
    // An ASCII name in one pass: its apostrophes straight, blanks cut at its
    // end, its capitals small (turque changes only I there).
    if (!turque && std::all_of(nom.cbegin(), nom.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        // Must agree with the longer path below: "L'Or" comes through here, the same name with a
        // curly apostrophe goes there, and both must give "l'or".
        qsizetype n = nom.size();
        while (n > 0 && nom[n - 1].isSpace())
            --n;
        QString t(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = nom[i].unicode();
            t[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c == u'`' ? u'\'' : c);
        }
        return t;
    }
    QString t = ApostrophesDroites(nom);
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    if (turque)
        t = IsTurcs(t, CasseTurque::Minuscules);
    else
        t.replace(QChar(kIPointe), QChar(u'i'));
    return t.toCaseFolded();
}

QString ApostrophesDroites(const QString& texte)
{
    auto autre = [](QChar c) { return c != u'\'' && EstApostrophe(c); };
    if (std::none_of(texte.cbegin(), texte.cend(), autre))
        return texte;
    QString t = texte;
    std::replace_if(t.begin(), t.end(), autre, QChar(u'\''));
    return t;
}

void Capitalise(QString& texte)
{
    texte = vb::Trim(texte);
    // Mixed case is left alone, and so is a short word such as "DRC"; "CHATEAU MARGAUX" becomes
    // "Chateau Margaux".
    if (!EnCapitales(texte) || Sigle(texte))
        return;
    QStringList mots = texte.split(u' ');
    for (QString& m : mots)
        if (!m.isEmpty())
            m = m.left(1) + m.mid(1).toLower();
    texte = vb::Trim(mots.join(u' '));
}

// The reverse of MoisAnneeSaisi: 202403 gives "03/2024", and 0 the empty mask that SaisieDate uses
// for genre 1.
QString MoisAffiche(int32_t yyyymm)
{
    if (yyyymm == 0)
        return QStringLiteral("__/____");
    const QString p = vb::Format(static_cast<qint64>(yyyymm), QStringLiteral("######"));
    return vb::Right(p, 2) + u'/' + vb::Left(p, 4);
}

// Unpacks two years held in one number: 2010.2025 gives "2010" and "2025", and 0 leaves both texts
// empty.
void AnneesApogee(double mntOri, QString& apo1, QString& apo2)
{
    apo1.clear();
    apo2.clear();
    if (mntOri == 0)
        return;
    const double entier = std::floor(mntOri);
    apo1 = QString::number(static_cast<qint64>(entier));
    // Rounded, not cut: in binary the fraction times 10000 can fall just under the whole number,
    // which would give the year before.
    apo2 = vb::Format(static_cast<qint64>(std::llround((mntOri - entier) * 10000)), QStringLiteral("####"));
}
