#include "base/Nombres.h"

#include <QtCore/QLocale>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/Langue.h"
#include "platform/vb/Vb.h"

namespace {

bool Chiffre(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool Signe(QChar c)
{
    return c == u'-' || c == u'+' || c == QChar(0x2212);
}

bool Apostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

// Written beside a price: a sign with at most two letters ("€", "US$", "R$"),
// a code of three capitals, or one of the local abbreviations.
bool EstDevise(const QString& t)
{
    static const QStringList mots{QStringLiteral("kr"),  QStringLiteral("kr."), QStringLiteral("Kr"),
                                  QStringLiteral("Fr."), QStringLiteral("fr."), QStringLiteral("Fr"),
                                  QStringLiteral("zł"),  QStringLiteral("Kč"),  QStringLiteral("Ft"),
                                  QStringLiteral("lei"), QStringLiteral("лв")};
    if (t.isEmpty() || t.size() > 4)
        return false;
    if (mots.contains(t))
        return true;
    int signes = 0, lettres = 0, capitales = 0;
    for (QChar c : t) {
        if (c.category() == QChar::Symbol_Currency)
            ++signes;
        else if (c >= u'A' && c <= u'Z')
            ++capitales;
        else if (c >= u'a' && c <= u'z')
            ++lettres;
        else
            return false;
    }
    return (signes == 1 && capitales + lettres <= 2) || (signes == 0 && lettres == 0 && capitales == 3);
}

// Letters and signs at the start or the end of the text: stops at a digit, a
// blank, a sign, a decimal or thousands mark ("Fr." keeps its point).
QString Bord(const QString& s, bool debut)
{
    const qsizetype n = s.size();
    qsizetype k = 0;
    while (k < n) {
        const QChar c = debut ? s[k] : s[n - 1 - k];
        if (Chiffre(c) || c.isSpace() || Signe(c) || c == u'.' || c == u',' || Apostrophe(c))
            break;
        ++k;
    }
    if (debut && k > 0 && k < n && s[k] == u'.' && EstDevise(s.left(k + 1)))
        ++k;
    if (!debut && k == 0 && n >= 2 && s.back() == u'.') {
        // "kr." at the end: the point is the abbreviation's.
        qsizetype j = 1;
        while (j < n && s[n - 1 - j].isLetter())
            ++j;
        if (j > 1 && EstDevise(s.right(j)))
            return s.right(j);
    }
    return debut ? s.left(k) : s.right(k);
}

double Lire(const std::string& s)
{
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return HUGE_VAL;
    return v;
}

// Digits after the point that count: trailing zeros do not.
int Decimales(const std::string& fraction)
{
    const auto fin = fraction.find_last_not_of('0');
    return fin == std::string::npos ? 0 : int(fin + 1);
}

}  // namespace

MarqueDecimale MarqueUtilisateur()
{
    const QChar m = vb::decimalSeparator();
    return {m == u',' ? QChar(u',') : QChar(u'.'), false};
}

QString LocaleNombresBureau()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const QString nom = qEnvironmentVariable(variable); !nom.isEmpty())
            return nom;
    return QStringLiteral("C");
}

void MarquesDeSession(const QString& bureau)
{
    // LitNombre reads a point or a comma for decimals, and blanks, apostrophes
    // and the other of the two for thousands.
    auto lisible = [](const QLocale& l) {
        const QString d = l.decimalPoint(), m = l.groupSeparator();
        if (d.size() != 1 || m.size() != 1 || d == m || (d != u"." && d != u","))
            return false;
        const QChar c = m.front();
        return c == u'.' || c == u',' || c.isSpace() || Apostrophe(c);
    };
    QLocale l(bureau);
    if (l.language() == QLocale::C || !lisible(l))
        l = QLocale(CodeLangue());
    if (!lisible(l))
        l = QLocale::c();
    vb::setSeparators(l.decimalPoint().front(), l.groupSeparator().front());
}

QString ChiffresAscii(const QString& texte)
{
    QString t = texte;
    for (QChar& c : t)
        if (c.unicode() > 0x7F && c.category() == QChar::Number_DecimalDigit)
            c = QChar(u'0' + c.digitValue());
    return t;
}

NombreLu LitNombre(const QString& texte, const FormeNombre& forme, MarqueDecimale attendue)
{
    NombreLu r;
    // Typed, digits of every script count for their value (a desktop or an input method gives them).
    QString s = forme.tousChiffres ? ChiffresAscii(texte.trimmed()) : texte.trimmed();
    if (s.isEmpty()) {
        r.vide = true;
        r.etat = forme.videVautZero && !forme.positif ? NombreLu::Bon : NombreLu::Vide;
        return r;
    }

    // A sign and a currency, in either order, before the number; a currency after it.
    bool moins = false, signe = false;
    auto prendSigne = [&] {
        if (!signe && !s.isEmpty() && Signe(s[0])) {
            signe = true;
            moins = s[0] != u'+';
            s = s.mid(1).trimmed();
        }
    };
    auto prendDevise = [&](bool debut) {
        const QString d = Bord(s, debut);
        if (d.isEmpty() || !r.devise.isEmpty())
            return;
        if (!forme.devise || !EstDevise(d))
            return;
        r.devise = d;
        s = (debut ? s.mid(d.size()) : s.left(s.size() - d.size())).trimmed();
    };
    prendSigne();
    prendDevise(true);
    prendSigne();
    prendDevise(false);
    // Whole units with a dash for their decimals ("30.-", "30,--": Swiss and
    // German prices): the number before the mark.
    qsizetype tirets = 0;
    while (tirets < s.size() && (s[s.size() - 1 - tirets] == u'-' || s[s.size() - 1 - tirets] == QChar(0x2013) ||
                                 s[s.size() - 1 - tirets] == QChar(0x2014)))
        ++tirets;
    if (tirets >= 1 && tirets <= 2 && s.size() >= tirets + 2) {
        const qsizetype marque = s.size() - tirets - 1;
        if ((s[marque] == u'.' || s[marque] == u',') && Chiffre(s[marque - 1]))
            s.truncate(marque + 1);
    }
    if (s.isEmpty())
        return r;

    // An exponent: digits and at most one mark before it.
    std::string exposant;
    const qsizetype e = std::max(s.indexOf(u'e'), s.indexOf(u'E'));
    if (e >= 0) {
        qsizetype i = e + 1;
        if (i < s.size() && Signe(s[i])) {
            exposant += s[i] == u'+' ? '+' : '-';
            ++i;
        }
        const qsizetype d = i;
        for (; i < s.size() && Chiffre(s[i]); ++i)
            exposant += char(s[i].unicode());
        if (i == d || i != s.size() || exposant.size() > 6)
            return r;
        s = s.left(e);
    }

    // Digit groups between marks; blanks of any width and apostrophes are one kind of mark.
    std::vector<std::string> groupes(1);
    std::vector<char> marques;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (Chiffre(c)) {
            groupes.back() += char(c.unicode());
            continue;
        }
        char m = 0;
        if (c == u'.' || c == u',')
            m = char(c.unicode());
        else if (c.isSpace())
            m = ' ';
        else if (Apostrophe(c))
            m = '\'';
        if (m == 0)
            return r;  // a letter, a sign, a digit of another script...
        if (m == ' ' && !marques.empty() && marques.back() == ' ' && groupes.back().empty())
            continue;  // several blanks are one
        marques.push_back(m);
        groupes.emplace_back();
    }
    // A decimal mark at the end with no decimals after it ("5." or "5,"): the number
    // before it, whose other marks can only be thousands marks.
    char finale = 0;
    if (!marques.empty() && groupes.back().empty() && !groupes[groupes.size() - 2].empty() &&
        (marques.back() == '.' || marques.back() == ',') && exposant.empty()) {
        finale = marques.back();
        marques.pop_back();
        groupes.pop_back();
        if (std::find(marques.begin(), marques.end(), finale) != marques.end())
            return r;
    }
    const size_t n = marques.size();
    for (size_t k = 1; k < groupes.size(); ++k)
        if (groupes[k].empty())
            return r;  // two marks in a row, or a mark at the end
    if (groupes[0].empty() && n != 1)
        return r;

    // Which mark is the decimal one (index in `marques`, or none).
    int decimale = -1;
    const auto points = std::count(marques.begin(), marques.end(), '.');
    const auto virgules = std::count(marques.begin(), marques.end(), ',');
    if (finale != 0) {
        // Its decimal mark was the last one.
    } else if (points > 0 && virgules > 0) {
        const char d = marques.back();
        if ((d == '.' ? points : virgules) != 1)
            return r;
        decimale = int(n) - 1;
    } else if (points + virgules == 1) {
        const auto k = int(std::find_if(marques.begin(), marques.end(), [](char m) { return m == '.' || m == ','; }) -
                           marques.begin());
        if (n > 1) {
            if (k != int(n) - 1)
                return r;  // "1,234 567"
            decimale = k;
        } else {
            const std::string& avant = groupes[0];
            const bool ambigu = exposant.empty() && groupes[1].size() == 3 && !avant.empty() &&
                                avant.size() <= 3 && avant[0] != '0';
            const QChar m = QChar(marques[0]);
            if (!ambigu || attendue.marque == m)
                decimale = 0;
            else if (!(attendue.sure && !attendue.marque.isNull())) {
                r.etat = NombreLu::Ambigu;
                return r;
            }
        }
    }
    // The others are thousands marks, all of one kind, in groups of three.
    const size_t milliers = decimale >= 0 ? size_t(decimale) : n;
    for (size_t k = 0; k < milliers; ++k) {
        if (marques[k] != marques[0])
            return r;
        if (groupes[k + 1].size() != 3 || (k == 0 && (groupes[0].empty() || groupes[0].size() > 3)))
            return r;
    }
    if (!exposant.empty() && milliers > 0)
        return r;

    std::string entier, fraction;
    for (size_t k = 0; k <= milliers; ++k)
        entier += groupes[k];
    if (finale != 0) {
        r.decimale = QChar(finale);
    } else if (decimale >= 0) {
        fraction = groupes[size_t(decimale) + 1];
        r.decimale = QChar(marques[size_t(decimale)]);
    } else if (milliers > 0 && (marques[0] == '.' || marques[0] == ','))
        r.decimale = marques[0] == '.' ? QChar(u',') : QChar(u'.');

    std::string lu = (moins ? "-" : "") + (entier.empty() ? std::string("0") : entier);
    if (!fraction.empty())
        lu += '.' + fraction;
    if (!exposant.empty())
        lu += 'e' + exposant;
    double v = Lire(lu);
    if (v == 0)
        v = 0;  // no negative zero
    r.valeur = v;
    if (!std::isfinite(v) || v < forme.min || v > forme.max || (forme.positif && v <= 0)) {
        r.etat = NombreLu::HorsBornes;
        return r;
    }
    if (forme.decimales >= 0) {
        const bool trop = exposant.empty() ? Decimales(fraction) > forme.decimales
                                           : vb::RoundAway(v, forme.decimales) != v;
        if (trop) {
            r.etat = NombreLu::TropDeDecimales;
            return r;
        }
    }
    r.etat = NombreLu::Bon;
    return r;
}

QString MessageNombre(const QString& messageChamp, const NombreLu& lu, const QString& texte)
{
    if (lu.etat != NombreLu::Ambigu)
        return messageChamp;
    return messageChamp + QStringLiteral("\n\n") +
           Lire_Lang(QStringLiteral("MVadu12000mes"),
                     {{QStringLiteral("|1"), texte.trimmed()},
                      {QStringLiteral("|2"), vb::Format(1234.5, QStringLiteral("0.0"))}});
}

QString BorneAffichee(const FormeNombre& forme)
{
    const bool entiere = std::floor(forme.max) == forme.max;
    return vb::Format(forme.max, entiere ? QStringLiteral("###,###,##0") : QStringLiteral("###,###,##0.00"));
}

QString MessageBorne(const QString& cle, const FormeNombre& forme)
{
    return Lire_Lang(cle, {{QStringLiteral("|1"), BorneAffichee(forme)}});
}

bool DeviseNomme(const QString& devise, const QString& code)
{
    const QString c = code.trimmed().toUpper();
    const QString d = devise.trimmed();
    if (d.compare(c, Qt::CaseInsensitive) == 0)
        return true;
    static const struct {
        const char16_t* signe;
        const char* codes;
    } signes[] = {
        {u"€", "EUR"},
        {u"$", "USD CAD AUD NZD HKD SGD MXN ARS CLP COP"},
        {u"US$", "USD"},
        {u"£", "GBP"},
        {u"¥", "JPY CNY"},
        {u"₣", "CHF"},
        {u"Fr.", "CHF"},
        {u"fr.", "CHF"},
        {u"Fr", "CHF"},
        {u"kr", "SEK NOK DKK ISK"},
        {u"kr.", "SEK NOK DKK ISK"},
        {u"Kr", "SEK NOK DKK ISK"},
        {u"zł", "PLN"},
        {u"Kč", "CZK"},
        {u"Ft", "HUF"},
        {u"lei", "RON"},
        {u"лв", "BGN"},
        {u"R$", "BRL"},
        {u"A$", "AUD"},
        {u"C$", "CAD"},
        {u"HK$", "HKD"},
        {u"₽", "RUB"},
        {u"₹", "INR"},
        {u"₺", "TRY"},
        {u"₩", "KRW"},
        {u"₪", "ILS"},
    };
    for (const auto& s : signes)
        if (d == QString::fromUtf16(s.signe))
            return QString::fromLatin1(s.codes).split(u' ').contains(c);
    return false;
}
