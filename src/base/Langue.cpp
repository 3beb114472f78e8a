/*
 * Reads the program's texts from the language file gFicLang and falls back when the file or a key
 * is wanting. Lire_Lang is the main path: it splits a key into section and entry, reads the value
 * and fills in its marks. It leaves the section in strFormTrt, where later short keys find it, so
 * the order of calls matters. A file's fitness is judged by counting the main window's texts.
 * Messages needed when no language file serves come from a built-in table, read by LireRes.
 */
#include "base/Langue.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

bool gRapportCleManquante = false;

QString RemplacePaires(QString texte, std::initializer_list<Paire> paires)
{
    // Pairs are applied one after the other, so a later pair also acts on text an earlier one put
    // in: "|1" replaced by "a|2", then "|2" by "b", gives "ab".
    for (const Paire& p : paires) {
        // An empty mark would be found at every position and the loop would never end.
        if (p.first.isEmpty())
            continue;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = texte.indexOf(p.first, from);
            if (at < 0)
                break;
            texte.replace(at, p.first.size(), p.second);
            // The search resumes after the inserted text, so a value containing its own mark is
            // not replaced again. In "No |1" with "|1x", the mark is at 3 and the search goes on
            // from 6.
            from = at + p.second.size();
        }
    }
    return texte;
}

QString Lire_Lang(const QString& cle, std::initializer_list<Paire> paires)
{
    try {
        QString section;
        QString clef;
        // The last seven characters are the entry, what precedes is the section: "FvaduSrv0100lab"
        // gives "FvaduSrv" and "0100lab". A key of seven or fewer is looked up in the section left
        // by an earlier call.
        if (cle.size() > 7) {
            section = cle.left(cle.size() - 7);
            strFormTrt = section;
            clef = cle.right(7);
        } else {
            clef = cle;
            section = strFormTrt;
        }
        if (vb::Trim(section).isEmpty()) {
            QString m = QStringLiteral("Param Error strFormTrt = \"");
            AffMessage(m);
            return {};
        }
        const QString valeur =
            profile::GetPrivateProfileString(section, vb::Trim(clef), QStringLiteral(" "), gFicLang);
        // From here a missing key yields one blank, not an empty string; it is reported only while
        // gRapportCleManquante is set.
        if (valeur.isEmpty()) {
            // A file without texts is told once, not each of its keys.
            if (gRapportCleManquante && !FichierLangueUtilisable(gFicLang)) {
                SignaleFichierLangue(gFicLang);
                return QStringLiteral(" ");
            }
            if (gRapportCleManquante) {
                // The first one of a file is shown; the others go to the log.
                static QSet<QString> montres;
                QString m;
                if (gModeDev)
                    m = QStringLiteral("Il manque ") + clef +
                        QStringLiteral(" dans le fichier LANG\r\nForm = ") + section;
                else
                    m = QStringLiteral("Missing ") + clef + QStringLiteral(" in LANG file\r\nForm = ") +
                        section + QStringLiteral(". Please send it to Author.\r\nYou can modify LANG file.");
                if (montres.contains(gFicLang)) {
                    // Line breaks become blanks so that the entry stays on one log line.
                    qWarning("%s", qUtf8Printable(QString(m).replace(QLatin1String("\r\n"), QLatin1String(" "))));
                } else {
                    montres.insert(gFicLang);
                    AffMessage(m);
                }
            }
            return QStringLiteral(" ");
        }
        return RemplacePaires(valeur, paires);
    } catch (...) {
        // No exception leaves the function: callers get a blank, though strFormTrt may already
        // have changed.
        return QStringLiteral(" ");
    }
}

namespace {

// Keys with a value in the section of the main window, the first one shown.
int ClesPrincipale(const QString& chemin)
{
    // The answer for a file as it last was: counted again when it changes.
    static QHash<QString, std::pair<QDateTime, qint64>> vus;
    static QHash<QString, int> comptes;
    const QFileInfo fi(chemin);
    const std::pair<QDateTime, qint64> etat{fi.lastModified(), fi.exists() ? fi.size() : -1};
    // Both date and size must be unchanged. A file that does not exist has size -1 and a count of
    // 0, and is counted again once it appears.
    if (vus.value(chemin) == etat && comptes.contains(chemin))
        return comptes.value(chemin);
    int n = 0;
    QFile f(chemin);
    if (f.open(QIODevice::ReadOnly)) {
        bool dedans = false;
        while (!f.atEnd()) {
            const QByteArray ligne = f.readLine(4096).trimmed();
            if (ligne.startsWith('[')) {
                dedans = ligne.compare("[Fvadu1]", Qt::CaseInsensitive) == 0;
                continue;
            }
            // A line counts when something precedes the equals sign and something other than
            // blanks follows it: "0100lab=" does not count, nor does a line starting with a
            // semicolon.
            const qsizetype egal = ligne.indexOf('=');
            if (dedans && egal > 0 && !ligne.startsWith(';') && !ligne.mid(egal + 1).trimmed().isEmpty())
                ++n;
        }
    }
    vus.insert(chemin, etat);
    comptes.insert(chemin, n);
    return n;
}

}  // namespace

bool FichierLangueUtilisable(const QString& chemin)
{
    // Most of the main window's texts, measured against the fullest language
    // file of the same folder: a file holding a few keys would show blank
    // captions and a report for each missing one.
    const int n = ClesPrincipale(chemin);
    // Without this test an empty file would pass in a folder with no better one, since 0 >= 0.
    if (n == 0)
        return false;
    const QFileInfo fi(chemin);
    int plein = n;
    for (const QFileInfo& autre : fi.absoluteDir().entryInfoList({QStringLiteral("*.lang")}, QDir::Files))
        plein = std::max(plein, ClesPrincipale(autre.absoluteFilePath()));
    // Doubling avoids a rounded half: against 81 texts in the fullest file, 41 are enough (82 >=
    // 81) and 40 are not (80 < 81).
    return 2 * n >= plein;
}

QString FichierDeLangue(const QString& langue)
{
    return gRepAppli + langue + QStringLiteral(".lang");
}

QString LangueDisponible(const QString& langue)
{
    // Every text would be blank and reported missing: English, or another
    // language installed, takes its place.
    if (FichierLangueUtilisable(FichierDeLangue(langue)))
        return langue;
    // English is tried first, then the installed files by name. English may come up twice, which
    // costs little as its count is remembered.
    QStringList autres = QDir(gRepAppli).entryList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name);
    autres.prepend(QStringLiteral("English.lang"));
    for (const QString& fichier : std::as_const(autres))
        if (FichierLangueUtilisable(gRepAppli + fichier))
            return fichier.chopped(5);
    // With no usable file the language asked for is returned all the same, so the result is no
    // proof that its file can be used.
    return langue;
}

QString TexteDuTableau(const QString& cle, std::span<const TexteAnglais> anglais)
{
    // Keys are compared with their case; the first match wins, and an unknown key gives an empty
    // string.
    for (const TexteAnglais& t : anglais)
        if (cle == QLatin1String(t.cle))
            return QString::fromUtf8(t.texte);
    return {};
}

QString TexteOuAnglais(const QString& section, const QString& cle, std::span<const TexteAnglais> anglais)
{
    // Read as Lire_Lang reads, but a key missing is no news: English says it.
    const QString texte = profile::GetPrivateProfileString(section, cle, QString(), gFicLang);
    // A value made only of blanks counts as missing too. Unlike Lire_Lang, this read leaves
    // strFormTrt alone and reports nothing.
    return texte.trimmed().isEmpty() ? TexteDuTableau(cle, anglais) : texte;
}

void SignaleFichierLangue(const QString& chemin)
{
    static QSet<QString> signales;
    if (signales.contains(chemin))
        return;
    // Recorded before the message is shown, so a further call for the same path while it is open
    // returns at once.
    signales.insert(chemin);
    // The index runs from 1 to 8, so the id falls within 31 to 38; English, index 3, gives 33. The
    // text comes from the built-in table because the language file itself is at fault.
    AffMessage(LireRes(int16_t(30 + IndiceLangueRes())) + QStringLiteral("\r\n") + chemin, ui::vbExclamation);
}

namespace {

// Resource texts by id: base × 10 + language index (1 French ... 8 Catalan).
const QHash<int, QString>& ressources()
{
    // Built at the first call and kept for the rest of the run.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        // Web addresses are names under gSiteWeb (see LireRes).
        t.insert(1, QStringLiteral("download/vaduko.zip"));
        t.insert(2, QStringLiteral("MDAC : https://www.sqlite.org/download.html "));
        t.insert(31, QStringLiteral("Erreur : logiciel mal installé ou fichiers manquants"));
        t.insert(32, QStringLiteral("Error : programa mal instalado o ficheros borrados"));
        t.insert(33, QStringLiteral("Access Error : bad install or files deleted"));
        t.insert(34, QStringLiteral("Access Fehler: schlechte installieren oder Dateien gelöscht"));
        t.insert(35, QStringLiteral("Erro: software mal instalado ou ficheiros em falta"));
        t.insert(36, QStringLiteral("Errore: software sbagliato installato o file mancanti"));
        t.insert(37, QStringLiteral("Fout: verkeerd geïnstalleerde software of ontbrekende bestanden"));
        t.insert(38, QStringLiteral("Error: programari mal instal.lat o arxius que falten"));
        const char* aides[] = {"vadufr.zip", "vadusp.zip", "vaduen.zip", "vaduen.zip",
                               "vadufr.zip", "vadufr.zip", "vaduen.zip", "vadusp.zip"};
        // Ids 321 to 328 follow the language order of IndiceLangueRes: 321 is French, 324 German,
        // which gets the English archive.
        for (int i = 0; i < 8; ++i)
            t.insert(321 + i, QStringLiteral("help/") + QLatin1String(aides[i]));
        return t;
    }();
    return table;
}

}  // namespace

QString Lire_LangAilleurs(const QString& cle, std::initializer_list<Paire> paires)
{
    // For a read in another section amid short keys: the current section is put back, so the keys
    // that follow still find theirs. Lire_Lang lets no exception out, so a plain assignment is
    // enough.
    const QString section = strFormTrt;
    QString texte = Lire_Lang(cle, paires);
    strFormTrt = section;
    return texte;
}

QString LireRes(int16_t id, std::initializer_list<Paire> paires)
{
    const auto& t = ressources();
    auto it = t.constFind(id);
    // An unknown id gives one blank, as a missing key does in Lire_Lang.
    if (it == t.constEnd())
        return RemplacePaires(QStringLiteral(" "), paires);
    // The addresses follow the site in effect.
    const bool adresse = id == 1 || (id >= 321 && id <= 328);
    return RemplacePaires(adresse ? gSiteWeb + *it : *it, paires);
}

int IndiceLangueRes()
{
    static const char* noms[] = {"French",     "Spanish", "English", "German",
                                 "Portuguese", "Italian", "Dutch",   "Catalan"};
    // English is skipped because it is also the answer for a name not in the list: both end at 3.
    // The result thus stays within 1 to 8, which CodeLangue relies on to index its table.
    for (int i = 0; i < 8; ++i)
        if (i != 2 && gLangueChoix == QLatin1String(noms[i]))
            return i + 1;
    return 3;
}

QString CodeLangue()
{
    static const char* codes[] = {"fr", "es", "en", "de", "pt", "it", "nl", "ca"};
    return QLatin1String(codes[IndiceLangueRes() - 1]);
}

QString DeuxPoints()
{
    // French typography puts a space before the colon.
    return gLangue == QLatin1String("French") ? QStringLiteral(" :") : QStringLiteral(":");
}

bool CompteAuSingulier(qint64 n)
{
    // French takes the singular for zero as well; the other languages take it for 1 alone.
    return n == 1 || (n == 0 && gLangue == QLatin1String("French"));
}

QString NomLangue(int16_t id)
{
    // A Windows language id: the low ten bits are the primary language, the bits above them the
    // sublanguage. 0x080C gives primary 0x0C and sublanguage 2, hence "French". Negative ids get
    // an empty name.
    const int v = static_cast<int>(id);
    if (v < 0)
        return {};
    const int primaire = v & 0x3FF;
    const int sous = v >> 10;
    // Languages named for a range of sublanguages (0x0400 steps): last sublanguage.
    struct Plage {
        int primaire;
        int dernierSous;
        const char* nom;
    };
    static const Plage plages[] = {
        {0x01, 16, "Araabic"}, {0x07, 5, "German"}, {0x09, 11, "English"},
        {0x0A, 19, "Spanish"}, {0x0C, 5, "French"},
    };
    // Sublanguage 0 is outside the ranges: 0x000C goes on to the table below, is not there either,
    // and gives an empty name.
    for (const Plage& p : plages)
        if (primaire == p.primaire && sous >= 1 && sous <= p.dernierSous)
            return QLatin1String(p.nom);
    static const QHash<int, const char*> ids = {
        {0x0000, "Language_Neutral"},
        {0x0400, "Default Language"},
        {0x0402, "Bulgarian"},
        {0x0403, "Catalan"},
        {0x0404, "Chinese"},
        {0x0804, "Chinese"},
        {0x0C04, "Chinese"},
        {0x1004, "Chinese"},
        {0x0405, "Czech"},
        {0x0406, "Danish"},
        {0x0408, "Greek"},
        {0x040B, "Finnish"},
        {0x040D, "Hebrew"},
        {0x040E, "Hungarian"},
        {0x040F, "Icelandic"},
        {0x0410, "Italian"},
        {0x0810, "Italian"},
        {0x0411, "Japanese"},
        {0x0412, "Korean"},
        {0x0812, "Korean"},
        {0x0413, "Dutch"},
        {0x0813, "Dutch"},
        {0x0414, "Norwegian"},
        {0x0814, "Norwegian"},
        {0x0415, "Polish"},
        {0x0416, "Portuguese"},
        {0x0816, "Portuguese"},
        {0x0418, "Romanian"},
        {0x0419, "Russian"},
        {0x041A, "Croatian"},
        {0x081A, "Serbian"},
        {0x0C1A, "Serbian"},
        {0x041B, "Slovak"},
        {0x041C, "Albanian"},
        {0x041D, "Swedish"},
        {0x081D, "Swedish"},
        {0x041E, "Thai"},
        {0x041F, "Turkish"},
        {0x0421, "Indonesian"},
        {0x0422, "Ukrainian"},
        {0x0423, "Belarusian"},
        {0x0424, "Slovenian"},
        {0x0425, "Estonian"},
        {0x0426, "Latvian"},
        {0x0427, "Lithuanian"},
        {0x0429, "Farsi"},
        {0x042A, "Vietnamese"},
        {0x042D, "Basque"},
        {0x0436, "Afrikaans"},
        {0x0438, "Faeroese"},
    };
    // Here the whole id must match, so a sublanguage not listed gives an empty string even when
    // its primary language appears.
    auto it = ids.constFind(v);
    return it == ids.constEnd() ? QString() : QLatin1String(*it);
}

bool LangBool(const QString& texte)
{
    // True for "true" in any case and for any number but zero, such as "-1". Empty text, other
    // words and a decimal comma ("0,5") do not convert and give false.
    const QString t = vb::Trim(texte);
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}
