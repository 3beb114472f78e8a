#include "import/LignesConnues.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QtEndian>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "import/Course.h"
#include "import/LecteurCsv.h"
#include "platform/adodb/Address.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"

namespace import_run {

// Where the last run on a file stopped, kept for the next program start too:
// the line, the lines stored, the cellar and the file.
const QString kCleReprise = QStringLiteral("ImportReprise");

// The open cellar in the keys: a file by its full path, a server cellar by
// its address (a path made of it would change with the current folder).
QString CleCave()
{
    return adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile) ? QFileInfo(gFicOuvert).absoluteFilePath() : adodb::NormalizeCellar(gFicOuvert);
}

QString CleFichier(const QString& fichier)
{
    return CleCave() + u'|' + QFileInfo(fichier).absoluteFilePath();
}

// Each run that went to its end, by cellar and by what the file's lines hold
// (the same list, whatever its name, line ends, encoding, separator, quotes
// or the way a spreadsheet writes its numbers now): when, the lines stored,
// and kLignesEnCave when the run wrote its lines' keys into the cellar (the
// releases before wrote none, nor this last field).
const QString kCleFaits = QStringLiteral("ImportsFaits");
constexpr qsizetype kFaitsGardes = 200;
const QString kLignesEnCave = QStringLiteral("lignes");

// A record's fields, or the line as read when it could not be cut.
QStringList ChampsLus(const EnregistrementCsv& e, const LecteurCsv& lecteur)
{
    return e.defaut == EnregistrementCsv::Aucun ? e.champs : QStringList{lecteur.texte(e.brut)};
}

class Empreinte {
public:
    void ajoute(const QString& champ)
    {
        m_h.addData(champ.toUtf8());
        m_h.addData("\x1F");
    }
    void ajouteOctets(const QByteArray& octets) { m_h.addData(octets); }
    void finLigne() { m_h.addData("\x1E"); }
    QString cle(const char* genre)
    {
        return CleCave() + u'|' + QLatin1String(genre) + u':' + QString::fromLatin1(m_h.result().toHex());
    }

private:
    QCryptographicHash m_h{QCryptographicHash::Sha256};
};

// The key of the runs noted by the releases that compared the records' text:
// each record's fields in one Unicode form, the title line with them.
class EmpreinteTexte {
public:
    void ajoute(const EnregistrementCsv& e, const LecteurCsv& lecteur)
    {
        for (const QString& c : ChampsLus(e, lecteur))
            m_e.ajoute(UneForme(c));
        m_e.finLigne();
    }
    QString cle() { return m_e.cle("lignes"); }

private:
    Empreinte m_e;
};

// The key of the runs noted by the releases that knew a list by the values
// read through the columns' pairing: each line by its import fields
// (ValeurLue), one refused whole by its fields as written.
class EmpreinteAppariee {
public:
    explicit EmpreinteAppariee(const ParametresImport& p) : m_p(p), m_marque(MarqueUtilisateur()) {}
    void ajoute(const EnregistrementCsv& e, const LecteurCsv& lecteur)
    {
        if (e.defaut != EnregistrementCsv::Aucun || e.nbChamps != m_p.nbColonnes || !e.illisible.isEmpty()) {
            m_e.ajoute(QStringLiteral("\x1D"));
            for (const QString& c : ChampsLus(e, lecteur))
                m_e.ajoute(UneForme(c));
        } else {
            for (int n = 1; n <= kNbChampsImport; ++n) {
                const int colonne = m_p.appariement.colonne[n];
                m_e.ajoute(colonne >= 0 && colonne < e.champs.size() ? ValeurLue(n, e.champs[colonne], m_marque)
                                                                     : QString());
            }
        }
        m_e.finLigne();
    }
    QString cle() { return m_e.cle("valeurs"); }

private:
    const ParametresImport& m_p;
    MarqueDecimale m_marque;
    Empreinte m_e;
};

// The key of the runs noted before the lines were compared: the file's bytes.
QString CleOctets(const QString& fichier)
{
    QFile f(fichier);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return {};
    return CleCave() + u'|' + QString::fromLatin1(h.result().toHex());
}


namespace {

// A field as written, whatever the columns' pairing: a number by its value
// (12.5 for 12,50, its currency aside), any other text as a name is looked
// up (case and apostrophes aside). A number read either way (1.234) stays as
// written, so that the key is the same on every computer and in any order.
// The text case-folded: ASCII's by hand, sooner.
QString Replie(QString t)
{
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
        return t.toCaseFolded();
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        for (QChar& c : t)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
    return t;
}

// A field as a number, from its text as written (v).
NombreLu LuCommeNombre(const QString& v)
{
    constexpr FormeNombre kNombre{0, 1e12, -1, false, false, true};
    // A number holds a digit (of any script).
    const bool chiffre = std::any_of(v.cbegin(), v.cend(), [](QChar c) { return c.isDigit(); });
    return chiffre ? LitNombre(v, kNombre) : NombreLu{};
}

QString Ecrit(const QString& champ)
{
    QString v = champ;
    v.replace(u'\t', u' ');
    return UneForme(SansBlancs(v));
}

QString ValeurEcrite(const QString& champ)
{
    const QString v = Ecrit(champ);
    if (const NombreLu lu = LuCommeNombre(v); lu.ok()) {
        // A whole number as 'g' writes it, sooner.
        const bool entier = std::trunc(lu.valeur) == lu.valeur && std::abs(lu.valeur) < 1e15 &&
                            !(lu.valeur == 0 && std::signbit(lu.valeur));
        return (entier ? QString::number(qint64(lu.valeur)) : QString::number(lu.valeur, 'g', 15)) + u' ' +
               Replie(lu.devise.trimmed());
    }
    return Replie(ApostrophesDroites(v));
}

// An ASCII field written straight into a key: as ValeurLue reads a name, or
// as ValeurEcrite writes digits alone (a whole number within its bound) or a
// text that no number can be (without a digit, or with a word of five letters
// or more, which neither a currency nor an exponent is). False for any other,
// left to them.
bool EcritAscii(std::string& o, const QString& champ, bool nombre)
{
    const QChar* d = champ.constData();
    qsizetype a = 0, b = champ.size();
    const auto blanc = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (a < b && blanc(d[a]))
        ++a;
    while (b > a && blanc(d[b - 1]))
        --b;
    bool chiffres = a < b, chiffre = false;
    int lettres = 0, mot = 0;
    for (qsizetype i = a; i < b; ++i) {
        const char16_t c = d[i].unicode();
        if (c >= 0x80)
            return false;
        const bool ch = c >= u'0' && c <= u'9';
        chiffre = chiffre || ch;
        chiffres = chiffres && ch;
        lettres = (c | 0x20) >= u'a' && (c | 0x20) <= u'z' ? lettres + 1 : 0;
        mot = std::max(mot, lettres);
    }
    if (nombre && chiffres) {
        while (a < b - 1 && d[a] == u'0')
            ++a;
        if (b - a > 12)
            return false;
        for (qsizetype i = a; i < b; ++i)
            o += char(d[i].unicode());
        o += ' ';
        return true;
    }
    if (nombre && chiffre && mot < 5)
        return false;
    for (qsizetype i = a; i < b; ++i) {
        char c = char(d[i].unicode());
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
        else if (c == '\t')
            c = ' ';
        else if (c == '`')
            c = '\'';
        o += c;
    }
    return true;
}

// 128 bits of bytes: MurmurHash3's x64 128-bit function, its words read
// little-endian so that a key is the same on every computer.
CleLigne Hache128(const std::string& o)
{
    constexpr quint64 c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
    const auto rotl = [](quint64 x, int r) { return (x << r) | (x >> (64 - r)); };
    const auto melange = [](quint64 k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ULL;
        return k ^ (k >> 33);
    };
    const auto premier = [&](quint64 k) { return rotl(k * c1, 31) * c2; };
    const auto second = [&](quint64 k) { return rotl(k * c2, 33) * c1; };
    const auto* p = reinterpret_cast<const uchar*>(o.data());
    const auto n = qsizetype(o.size());
    quint64 h1 = 0, h2 = 0;
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        h1 ^= premier(qFromLittleEndian<quint64>(p + i));
        h1 = (rotl(h1, 27) + h2) * 5 + 0x52dce729;
        h2 ^= second(qFromLittleEndian<quint64>(p + i + 8));
        h2 = (rotl(h2, 31) + h1) * 5 + 0x38495ab5;
    }
    // The last bytes, little-endian.
    quint64 k1 = 0, k2 = 0;
    for (qsizetype j = n - 1; j >= i; --j) {
        quint64& k = j - i >= 8 ? k2 : k1;
        k = (k << 8) | p[j];
    }
    if (n - i > 8)
        h2 ^= second(k2);
    if (n - i > 0)
        h1 ^= premier(k1);
    h1 ^= quint64(n);
    h2 ^= quint64(n);
    h1 += h2;
    h2 += h1;
    h1 = melange(h1);
    h2 = melange(h2);
    h1 += h2;
    h2 += h1;
    CleLigne k(16, Qt::Uninitialized);
    qToBigEndian(h1, k.data());
    qToBigEndian(h2, k.data() + 8);
    return k;
}

// The import fields naming a wine (country, region, appellation, name,
// colour), its container and vintage.
constexpr int kChampsDuVin[] = {1, 2, 3, 5, 6, 7, 8};

}  // namespace

// What the lines of the list hold, each line's key with the list's. The
// forms of the fields met already kept by their text (a list repeats its
// countries, colours, containers...), up to kGardees of each kind.
// A list whose titles name each column otherwise, none a number, has its
// lines' fields taken by their titles, in the titles' order: the same line
// whatever the order of the file's columns.
struct EmpreinteValeurs::Etat {
    static constexpr qsizetype kGardees = 20000;
    explicit Etat(const ParametresImport& q) : p(q) {}
    const ParametresImport& p;
    Empreinte liste;
    std::string octets, parTitres, parValeurs;
    std::vector<std::pair<size_t, size_t>> champs;  // each field's form in octets
    bool premier = true;
    std::vector<std::string> titres;  // the forms of the titles, when they order the fields
    std::vector<size_t> ordre;        // the columns in their titles' order
    QHash<QString, QByteArray> ecrites, noms, millesimes;
};

EmpreinteValeurs::EmpreinteValeurs(const ParametresImport& p) : m_etat(new Etat(p)) {}

EmpreinteValeurs::~EmpreinteValeurs()
{
    delete m_etat;
}

ClesLigne EmpreinteValeurs::ajoute(const EnregistrementCsv& e, const LecteurCsv& lecteur)
{
    Etat& s = *m_etat;
    // A field's form written straight, or as met before, or made (and kept).
    const auto forme = [](std::string& o, QHash<QString, QByteArray>& faites, const QString& t, auto fait) {
        auto k = faites.constFind(t);
        if (k == faites.cend()) {
            if (faites.size() >= Etat::kGardees)
                faites.clear();
            k = faites.insert(t, fait().toUtf8());
        }
        o.append(k->constData(), size_t(k->size()));
        o += '\x1F';
    };
    std::string& octets = s.octets;
    octets.clear();
    s.champs.clear();
    const QStringList champs = ChampsLus(e, lecteur);
    for (const QString& c : champs) {
        const size_t debut = octets.size();
        if (EcritAscii(octets, c, true))
            octets += '\x1F';
        else
            forme(octets, s.ecrites, c, [&c] { return ValeurEcrite(c); });
        s.champs.emplace_back(debut, octets.size() - debut);
    }
    // The value of each field paired, in the fields' order.
    const Appariement& paires = s.p.appariement;
    s.parValeurs.assign(1, '\x1B');
    for (int n = 1; n <= kNbChampsImport; ++n) {
        const int colonne = paires.colonne[n];
        if (colonne >= 0 && size_t(colonne) < s.champs.size())
            s.parValeurs.append(octets, s.champs[size_t(colonne)].first, s.champs[size_t(colonne)].second);
        else
            s.parValeurs += '\x1F';
    }
    const bool entiere = e.defaut == EnregistrementCsv::Aucun && e.illisible.isEmpty();
    if (std::exchange(s.premier, false) && s.p.titres && entiere &&
        std::none_of(champs.cbegin(), champs.cend(), [](const QString& c) { return LuCommeNombre(Ecrit(c)).ok(); })) {
        for (const auto& [debut, taille] : s.champs)
            s.titres.push_back(octets.substr(debut, taille));
        s.ordre.resize(s.titres.size());
        std::iota(s.ordre.begin(), s.ordre.end(), size_t(0));
        std::sort(s.ordre.begin(), s.ordre.end(), [&s](size_t a, size_t b) { return s.titres[a] < s.titres[b]; });
        if (std::adjacent_find(s.ordre.cbegin(), s.ordre.cend(), [&s](size_t a, size_t b) {
                return s.titres[a] == s.titres[b];
            }) != s.ordre.cend())
            s.titres.clear();
    }
    // A line of as many fields as titles: each field after its title's form.
    if (!s.titres.empty() && entiere && s.champs.size() == s.titres.size() && e.nbChamps == int(s.titres.size())) {
        s.parTitres.assign(1, '\x1D');
        for (const size_t i : s.ordre) {
            s.parTitres += s.titres[i];
            s.parTitres.append(octets, s.champs[i].first, s.champs[i].second);
        }
        octets.swap(s.parTitres);
    }
    ClesLigne cles{Hache128(octets), {}, {}};
    s.liste.ajouteOctets(cles.ligne);
    // The wine of a line read whole, through the pairing: a line naming it
    // with other values corrects the one stored.
    const int nom = paires.colonne[5];
    if (e.defaut != EnregistrementCsv::Aucun || e.nbChamps != s.p.nbColonnes || !e.illisible.isEmpty() ||
        nom < 0 || nom >= e.champs.size() || SansBlancs(e.champs[nom]).isEmpty())
        return cles;
    octets.assign(1, '\x1C');
    MarqueDecimale marque;
    for (const int n : kChampsDuVin) {
        const int colonne = paires.colonne[n];
        const QString t = colonne >= 0 && colonne < e.champs.size() ? e.champs[colonne] : QString();
        if (n != 8 && EcritAscii(octets, t, false))
            octets += '\x1F';
        else
            forme(octets, n == 8 ? s.millesimes : s.noms, t, [&] { return ValeurLue(n, t, marque); });
    }
    cles.vin = "\x1C" + Hache128(octets);
    s.parValeurs.append(octets, 1);
    cles.valeurs = "\x1B" + Hache128(s.parValeurs);
    return cles;
}

QString EmpreinteValeurs::cle()
{
    return m_etat->liste.cle("ecrits");
}

void NoteImportFait(const QString& cle, int stockees)
{
    if (cle.isEmpty())
        return;
    QStringList faits = settings::Get(kCleFaits).split(u'\n', Qt::SkipEmptyParts);
    faits.removeIf([&cle](const QString& f) { return f.startsWith(cle + u'|'); });
    faits.prepend(cle + u'|' + QDateTime::currentDateTime().toString(Qt::ISODate) + u'|' +
                  QString::number(stockees) + u'|' + kLignesEnCave);
    while (faits.size() > kFaitsGardes)
        faits.removeLast();
    settings::Save(kCleFaits, faits.join(u'\n'));
}

// The connection went under a run and could not be opened again then: what
// comes next opens it first (raises while the server cannot be reached).
bool g_connexionARetablir = false;
void RetablitConnexion()
{
    if (!g_connexionARetablir)
        return;
    ReconnecteCave(false);
    g_connexionARetablir = false;
}


qint64 CleEnCave(const CleLigne& k)
{
    // The first 64 bits of its hash (after a wine's first byte).
    char octets[8] = {};
    const qsizetype debut = std::max<qsizetype>(0, k.size() - 16);
    std::copy_n(k.constData() + debut, std::min<qsizetype>(8, k.size() - debut), octets);
    return qint64((qFromBigEndian<quint64>(octets) & ~quint64(1)) | quint64(k.size() > 16));
}

namespace {

// Keys in one statement, as a JSON array of their forms in the cellar.
template <class Cles> QString TableauJson(const Cles& cles)
{
    QByteArray tableau;
    tableau.reserve(2 + 21 * qsizetype(std::size(cles)));
    tableau += '[';
    for (const CleLigne& k : cles) {
        if (tableau.size() > 1)
            tableau += ',';
        tableau += QByteArray::number(CleEnCave(k));
    }
    tableau += ']';
    return QString::fromLatin1(tableau);
}

}  // namespace

namespace {

// A count as read, whole, within what a key may count: a row is written
// for lines stored, so one a writer changed on a file (to any number, to
// text, below one) counts one line at least, and no more than the bound.
int Borne(const QVariant& v)
{
    bool ok = false;
    if (v.typeId() != QMetaType::Double)
        if (const qlonglong n = v.toLongLong(&ok); ok)
            return int(std::clamp<qlonglong>(n, 1, kNombreMax));
    const double x = v.toDouble(&ok);
    return ok && x > 1 ? int(std::min<double>(x, kNombreMax)) : 1;
}

// Two counts added, within the bound.
int Somme(int a, int b)
{
    return int(std::min<qint64>(qint64(a) + b, kNombreMax));
}

// Each key's rows read, by list, each row's count bounded.
template <class F> void LitLignesStockees(const QList<CleLigne>& cles, F ligne)
{
    const QString table = db::TableLignesImportees(*gCnx);
    if (table.isEmpty() || cles.isEmpty())
        return;
    QHash<qint64, CleLigne> parCle;
    for (const CleLigne& k : cles)
        parCle.insert(CleEnCave(k), k);
    // A server's rows summed by key and list, each sum as a 64-bit number.
    const QString sql =
        gCnx->Has(adodb::Feature::SharedByUsers)
            ? QStringLiteral("SELECT cle, liste, sum(nombre) FROM %1 WHERE cle IN "
                             "(SELECT json_array_elements_text(?::json)::bigint) GROUP BY cle, liste")
            : QStringLiteral(
                  "SELECT cle, liste, nombre FROM %1 WHERE cle IN (SELECT value FROM json_each(?))");
    for (const QVariantList& r : gCnx->Query(sql.arg(table), {TableauJson(cles)}))
        if (const auto k = parCle.constFind(r.value(0).toLongLong()); k != parCle.cend())
            ligne(*k, r.value(1).toLongLong(), Borne(r.value(2)));
}

}  // namespace

// The keys of the lines the runs stored, and how many times each, in the
// cellar itself: written in the transaction that stores the lines, so that
// they are known whoever imports, wherever the cellar goes, and only if the
// lines are there. A file gets its table with its first import; a server
// cellar has it from its design. Read by the keys asked for alone: a file's
// by its table's key (one row a key and list), a server's by its index (rows
// only added, summed), so that a look costs what the list holds, not what
// every run stored. A key is held as a 64-bit number (CleEnCave): a file's
// table is then one tree of small rows, whose pages a commit's keys touch
// fewer of.
ClesComptees LignesStockees(const QList<CleLigne>& cles)
{
    ClesComptees n;
    LitLignesStockees(cles, [&n](const CleLigne& k, qint64, int nombre) {
        int& total = n[k];
        total = Somme(total, nombre);
    });
    return n;
}

QHash<CleLigne, ParListe> LignesStockeesParListe(const QList<CleLigne>& cles)
{
    QHash<CleLigne, ParListe> n;
    LitLignesStockees(cles, [&n](const CleLigne& k, qint64 liste, int nombre) {
        ParListe& l = n[k];
        const auto x = std::find_if(l.begin(), l.end(), [liste](const auto& e) { return e.first == liste; });
        if (x == l.end())
            l.append({liste, nombre});
        else
            x->second = Somme(x->second, nombre);
    });
    return n;
}

void EcritLignesStockees(const std::vector<CleLigne>& cles, qint64 liste)
{
    if (cles.empty())
        return;
    const QString table = db::CreeTableLignesImportees(*gCnx);
    // A server's rows are only added to; a file's, one per key and list,
    // within the bound whatever a row held.
    if (gCnx->Has(adodb::Feature::SharedByUsers))
        gCnx->Execute(QStringLiteral("INSERT INTO %1 (cle, nombre, liste) SELECT value::bigint, count(*), ? "
                                     "FROM json_array_elements_text(?::json) value GROUP BY value")
                          .arg(table),
                      {liste, TableauJson(cles)});
    else
        gCnx->Execute(QStringLiteral("INSERT INTO %1 AS l (cle, nombre, liste) SELECT value, count(*), ? "
                                     "FROM json_each(?) WHERE true GROUP BY value ON CONFLICT (cle, liste) "
                                     "DO UPDATE SET nombre = max(1, min(l.nombre + excluded.nombre, %2))")
                          .arg(table)
                          .arg(kNombreMax),
                      {liste, TableauJson(cles)});
}

qint64 ListeNouvelle()
{
    // Never 0, the lists of before.
    qint64 n = 0;
    while (n == 0)
        n = qint64(QRandomGenerator::system()->generate64() >> 1);
    return n;
}

namespace {

// On a server, the lines stored of these keys added to those the run keeps.
void Vues(const QList<CleLigne>& cles)
{
    const ClesComptees n = LignesStockees(cles);
    for (const CleLigne& k : cles)
        g_course.vues.insert(k, n.value(k));
}

}  // namespace

void LotCommence(bool tourGarde)
{
    Course& c = g_course;
    if (!gCnx->Has(adodb::Feature::SharedByUsers) || (tourGarde && c.vuesValides))
        return;
    // Read as the turn is taken, before the lot writes anything.
    c.vues.clear();
    c.vuesValides = true;
    Vues(c.attendues.keys());
}

int LignesStockeesAilleurs(const std::vector<CleLigne>& cles)
{
    if (cles.empty())
        return 0;
    Course& c = g_course;
    ClesComptees lot;
    for (const CleLigne& k : cles)
        ++lot[k];
    // The lines stored now, as the transaction reads them: a file's by the
    // lot's keys; on a server those the run keeps (LotCommence), the lot's
    // other keys read now.
    ClesComptees lues;
    const ClesComptees* stockees = &lues;
    if (gCnx->Has(adodb::Feature::SharedByUsers)) {
        QList<CleLigne> aLire;
        for (auto k = lot.cbegin(); k != lot.cend(); ++k)
            if (!c.vues.contains(k.key()))
                aLire << k.key();
        Vues(aLire);
        stockees = &c.vues;
    } else {
        lues = LignesStockees(lot.keys());
    }
    // Each line another run stored meets one line of the lot holding it.
    int ailleurs = 0;
    for (auto k = lot.cbegin(); k != lot.cend(); ++k) {
        const int n = stockees->value(k.key());
        if (c.attenduesAuPremierCommit && !c.attendues.contains(k.key()))
            c.attendues.insert(k.key(), n);
        ailleurs += std::min(k.value(), std::max(0, n - c.attendues.value(k.key())));
    }
    return ailleurs;
}

void LignesEngagees(const std::vector<CleLigne>& cles)
{
    Course& c = g_course;
    for (const CleLigne& k : cles) {
        ++c.attendues[k];
        if (c.vuesValides && c.vues.contains(k))
            ++c.vues[k];
    }
}

QByteArray SuiteDesLignes(const std::vector<std::pair<int, CleLigne>>& lignes, int jusqua)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto& [ligne, cle] : lignes)
        if (ligne < jusqua)
            h.addData(cle);
    return h.result().toHex();
}

// A run stopped when the connection went with the answer to its last commit:
// the token of that commit, and where the run resumes if it went through.
const QString kCleJetonReprise = QStringLiteral("ImportRepriseJeton");
// The lines a stopped run on a file handled before its stop, as one key (and
// before the stop it has if the commit whose answer was lost went through),
// whether it stored the new lines only, the key of a line it stored, and the
// lines stored before it by a release that kept no key of them:
// "key|key if done|0 or 1|line key|lines without key|cellar|file". A stop
// without it was left by such a release.
const QString kCleSuiteReprise = QStringLiteral("ImportRepriseLignes");
constexpr int kChampFichierSuite = 5;

// The note of the stop on the file, if this release wrote it.
QString SuiteReprise(const QString& fichier)
{
    const QString v = settings::Get(kCleSuiteReprise);
    return v.section(u'|', kChampFichierSuite) == CleFichier(fichier) ? v : QString();
}

void NoteReprise(const QString& fichier, int ligne, int stockees, const JetonSauvegarde& jeton, int ligneSiFait,
                 int stockeesSiFait, const QByteArray& suite, const QByteArray& suiteSiFait, bool nouvellesSeules,
                 const CleLigne& temoin, int sansCles)
{
    const QString valeur =
        ligne > 0 ? QStringLiteral("%1|%2|").arg(ligne).arg(stockees) + CleFichier(fichier) : QString();
    if (ligne > 0 || settings::Get(kCleReprise).endsWith(u'|' + CleFichier(fichier))) {
        settings::Save(kCleReprise, valeur);
        settings::Save(kCleSuiteReprise, ligne > 0 ? QString::fromLatin1(suite) + u'|' + QString::fromLatin1(suiteSiFait) +
                                                         u'|' + QString::number(int(nouvellesSeules)) + u'|' +
                                                         QString::fromLatin1(temoin.toHex()) + u'|' +
                                                         QString::number(sansCles) + u'|' + CleFichier(fichier)
                                                   : QString());
    }
    const bool incertain = ligne > 0 && jeton.Incertain();
    if (incertain || !settings::Get(kCleJetonReprise).isEmpty())
        settings::Save(kCleJetonReprise, incertain ? QStringLiteral("%1|%2|%3|").arg(jeton.Id()).arg(ligneSiFait).arg(
                                                         stockeesSiFait) + CleFichier(fichier)
                                                   : QString());
}

// Once the server answers, the token of a commit left unknown tells where the
// stopped run on this file resumes: after the lines of that commit when it
// went through, which then count as stored.
void ResoutJetonReprise(const QString& fichier)
{
    const QString v = settings::Get(kCleJetonReprise);
    const QStringList champs = v.split(u'|');
    if (champs.size() < 4 || v.section(u'|', 3) != CleFichier(fichier))
        return;
    try {
        RetablitConnexion();
        JetonSauvegarde jeton(JetonSauvegarde::AParti{}, champs[0]);
        const bool fait = jeton.Enregistre();
        if (fait) {
            settings::Save(kCleReprise, champs[1] + u'|' + champs[2] + u'|' + CleFichier(fichier));
            if (const QString suite = SuiteReprise(fichier); !suite.isEmpty())
                settings::Save(kCleSuiteReprise, suite.section(u'|', 1, 1) + u'|' + suite.section(u'|', 1));
        }
        settings::Save(kCleJetonReprise, QString());
    } catch (const std::exception&) {
        // Not reachable yet: the next look asks again.
    }
}

}  // namespace import_run

using namespace import_run;

namespace {

// Which of these keys of the whole list (-1: none) was noted by a run: when,
// the lines it stored, and whether it wrote their keys into the cellar.
int ListeNotee(const QStringList& cles, QDateTime& quand, int& stockees, bool& lignesEnCave)
{
    for (const QString& f : settings::Get(kCleFaits).split(u'\n', Qt::SkipEmptyParts)) {
        const auto cle = std::find_if(cles.cbegin(), cles.cend(),
                                      [&f](const QString& c) { return f.startsWith(c + u'|'); });
        if (cle == cles.cend())
            continue;
        const QStringList champs = f.mid(cle->size() + 1).split(u'|');
        quand = QDateTime::fromString(champs.value(0), Qt::ISODate);
        stockees = champs.value(1).toInt();
        lignesEnCave = champs.value(2) == kLignesEnCave;
        return quand.isValid() ? int(cle - cles.cbegin()) : -1;
    }
    return -1;
}

}  // namespace

namespace {

template <class P> int LignesDont(const std::vector<EtatListe::Ligne>& lignes, int depuis, P p)
{
    return int(std::count_if(lignes.cbegin(), lignes.cend(),
                             [&](const EtatListe::Ligne& l) { return l.ligne >= depuis && p(l); }));
}

// One of the lines stored of a key taken, from a list it has left: the list
// whose lines the list holds the most of (`tenues`), then the one with the
// most lines of the key left, then the smallest id. None: none left.
std::optional<qint64> Prend(ParListe* n, const QHash<qint64, int>& tenues)
{
    if (!n)
        return std::nullopt;
    std::pair<qint64, int>* choix = nullptr;
    const auto rang = [&](const std::pair<qint64, int>& e) {
        return std::tuple(tenues.value(e.first), e.second, -e.first);
    };
    for (auto& e : *n)
        if (e.second > 0 && (!choix || rang(e) > rang(*choix)))
            choix = &e;
    if (!choix)
        return std::nullopt;
    --choix->second;
    return choix->first;
}

// One of the lines of a key stored from the list x taken, when it has one left.
bool PrendDe(ParListe* n, qint64 x)
{
    if (!n)
        return false;
    const auto e = std::find_if(n->begin(), n->end(), [x](const auto& p) { return p.first == x; });
    if (e == n->end() || e->second <= 0)
        return false;
    --e->second;
    return true;
}

// The list as the run reads it, each record handed to `lu` until it says
// stop; false when it cannot be read.
template <class F> bool LitLaListe(const ParametresImport& p, F lu)
{
    QFile f(p.fichier);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // In the code page the run reads it in.
    std::optional<PageDeCode> page = p.page;
    PageSansChoix(p.fichier, p.separateur, p.nbColonnes, page);
    LecteurCsv lecteur(f, p.separateur, page);
    lecteur.colonnes(p.nbColonnes);
    EnregistrementCsv e;
    while (lecteur.suivant(e))
        if (!lu(e, lecteur))
            break;
    return true;
}

// The new lines of the list an earlier release stored, found in the stock
// (StockSansCles) in the list's order, by turns of more lines each: those
// before the last place where the lines found are two thirds of those looked
// at or more, as that release's runs left them (every line but the refused
// ones, up to where it stopped). A turn where they are fewer ends the search:
// a list the cellar does not hold costs a few lines' look.
void TrouveAnciennes(const ParametresImport& p, EtatListe& etat)
{
    std::vector<size_t> nouvelles;  // indices in etat.lignes
    for (size_t i = 0; i < etat.lignes.size(); ++i)
        if (!etat.lignes[i].connue && !etat.lignes[i].corrigee)
            nouvelles.push_back(i);
    if (nouvelles.empty())
        return;
    QString sansValeur[kNbChampsImport + 1];
    StockSansCles stock(p.appariement, sansValeur);
    int trouvees = 0, vues = 0;
    size_t retenues = 0;         // the lines found up to there
    std::vector<size_t> faites;  // the lines found, by their place among the new ones
    size_t suivante = 0, tour = 8;
    bool premier = true;
    std::vector<LigneLue> lues;
    LitLaListe(p, [&](const EnregistrementCsv& e, const LecteurCsv&) {
        if (std::exchange(premier, false) && p.titres)
            return true;
        const EtatListe::Ligne& l = etat.lignes[nouvelles[suivante]];
        if (e.ligne != l.ligne)
            return true;
        lues.push_back({e.ligne, e.champs, l.vin});
        if (++suivante < nouvelles.size() && lues.size() < tour)
            return true;
        const std::vector<bool> t = stock.trouvees(lues);
        for (size_t k = 0; k < lues.size(); ++k) {
            ++vues;
            if (!t[k])
                continue;
            ++trouvees;
            faites.push_back(suivante - lues.size() + k);
            if (3 * trouvees >= 2 * vues)
                retenues = faites.size();
        }
        lues.clear();
        tour = std::min<size_t>(tour * 2, 512);
        return suivante < nouvelles.size() && 3 * trouvees >= 2 * vues;
    });
    for (size_t k = 0; k < retenues; ++k)
        etat.lignes[nouvelles[faites[k]]].ancienne = true;
}

}  // namespace

int EtatListe::nombre(int depuis) const
{
    return LignesDont(lignes, depuis, [](const Ligne&) { return true; });
}

int EtatListe::connues(int depuis) const
{
    return LignesDont(lignes, depuis, [](const Ligne& l) { return l.connue; });
}

int EtatListe::anciennes(int depuis) const
{
    return LignesDont(lignes, depuis, [](const Ligne& l) { return l.ancienne; });
}

int EtatListe::corrigees(int depuis) const
{
    return LignesDont(lignes, depuis, [](const Ligne& l) { return l.corrigee; });
}

int EtatListe::nouvelles(int depuis) const
{
    return nombre(depuis) - connues(depuis) - anciennes(depuis) - corrigees(depuis);
}

namespace {

template <class P> ClesComptees ClesDont(const std::vector<EtatListe::Ligne>& lignes, int depuis, P p)
{
    ClesComptees cles;
    for (const EtatListe::Ligne& l : lignes)
        if (l.ligne >= depuis && p(l))
            ++cles[l.cle];
    return cles;
}

}  // namespace

ClesComptees EtatListe::aPasser(int depuis) const
{
    return ClesDont(lignes, depuis, [](const Ligne& l) { return l.connue; });
}

ClesComptees EtatListe::anciennesAPasser(int depuis) const
{
    return ClesDont(lignes, depuis, [](const Ligne& l) { return l.ancienne; });
}

ClesComptees EtatListe::corrigeesAPasser(int depuis) const
{
    return ClesDont(lignes, depuis, [](const Ligne& l) { return l.corrigee; });
}

EtatListe EtatDeLaListe(const ParametresImport& p)
{
    EtatListe etat;
    etat.reprise = RepriseImport(p.fichier, &etat.stockees);
    // The list as the run reads it, and the keys of the whole list the runs
    // of this release and older ones noted.
    QStringList cles;
    std::vector<std::pair<int, CleLigne>> suite;
    {
        EmpreinteValeurs valeurs(p);
        EmpreinteAppariee appariee(p);
        EmpreinteTexte texte;
        bool premier = true;
        const bool lue = LitLaListe(p, [&](const EnregistrementCsv& e, const LecteurCsv& lecteur) {
            const ClesLigne ligne = valeurs.ajoute(e, lecteur);
            appariee.ajoute(e, lecteur);
            texte.ajoute(e, lecteur);
            if (!std::exchange(premier, false) || !p.titres) {
                etat.lignes.push_back({e.ligne, ligne.ligne, false, ligne.vin, false, ligne.valeurs, false});
                suite.emplace_back(e.ligne, ligne.ligne);
            }
            return true;
        });
        if (lue)
            cles << valeurs.cle() << appariee.cle() << texte.cle();
    }
    if (const QString octets = CleOctets(p.fichier); !octets.isEmpty())
        cles << octets;
    bool noteeEnCave = false;
    const int notee = ListeNotee(cles, etat.quand, etat.stockeesFaite, noteeEnCave);
    // Each line an earlier run stored meets the first line of the list holding
    // it: the keys of the list's lines and wines looked up, with that of a
    // line a stopped run stored.
    QSet<CleLigne> aLire;
    for (const EtatListe::Ligne& l : etat.lignes)
        for (const CleLigne* k : {&l.cle, &l.vin})
            if (!k->isEmpty())
                aLire.insert(*k);
    const CleLigne temoin = TemoinReprise(p.fichier);
    if (!temoin.isEmpty())
        aLire.insert(temoin);
    QHash<CleLigne, ParListe> stockees = LignesStockeesParListe(aLire.values());
    const auto total = [&stockees](const CleLigne& k) {
        int n = 0;
        for (const auto& [liste, x] : stockees.value(k))
            n = Somme(n, x);
        return n;
    };
    for (const EtatListe::Ligne& l : etat.lignes)
        etat.clesStockees.insert(l.cle, total(l.cle));
    const bool temoinConnu = total(temoin) > 0;
    const auto de = [&stockees](const CleLigne& k) {
        const auto it = stockees.find(k);
        return it == stockees.end() ? nullptr : &it.value();
    };
    // The lines the list holds of each list stored (as written, or by their
    // values).
    QHash<qint64, int> tenues;
    std::vector<std::optional<qint64>> listeDe(etat.lignes.size());
    int connues = 0, connuesAvant = 0;
    for (size_t i = 0; i < etat.lignes.size(); ++i) {
        EtatListe::Ligne& l = etat.lignes[i];
        listeDe[i] = Prend(de(l.cle), tenues);
        if (!listeDe[i])
            continue;
        l.connue = true;
        ++connues;
        connuesAvant += l.ligne < etat.reprise;
        ++tenues[*listeDe[i]];
        // The line stored named its wine.
        PrendDe(de(l.vin), *listeDe[i]);
    }
    // The values of the lines that may correct one stored (naming a wine
    // stored) looked up, those of the lines known that hold them taken.
    QSet<CleLigne> valeurs;
    for (const EtatListe::Ligne& l : etat.lignes)
        if (!l.connue && !l.valeurs.isEmpty() && de(l.vin))
            valeurs.insert(l.valeurs);
    if (!valeurs.isEmpty()) {
        stockees.insert(LignesStockeesParListe(valeurs.values()));
        for (size_t i = 0; i < etat.lignes.size(); ++i)
            if (listeDe[i] && valeurs.contains(etat.lignes[i].valeurs))
                PrendDe(de(etat.lignes[i].valeurs), *listeDe[i]);
    }
    // The other lines naming a wine, container and vintage a list stored,
    // each beyond those of the lines known: holding its values (the list
    // with its titles renamed, added or taken away, or its columns moved),
    // or correcting it.
    struct Candidate {
        size_t ligne;
        qint64 liste;
        bool memes;
    };
    std::vector<Candidate> candidates;
    QHash<qint64, int> memes, autres;
    int aCorriger = 0;
    for (size_t i = 0; i < etat.lignes.size(); ++i) {
        EtatListe::Ligne& l = etat.lignes[i];
        if (l.connue || l.vin.isEmpty())
            continue;
        ++aCorriger;
        if (const std::optional<qint64> x = Prend(de(l.valeurs), tenues)) {
            PrendDe(de(l.vin), *x);
            candidates.push_back({i, *x, true});
            ++memes[*x];
        } else if (const std::optional<qint64> y = Prend(de(l.vin), tenues)) {
            candidates.push_back({i, *y, false});
            ++autres[*y];
        }
    }
    // The lists this one corrects: one whose lines it holds at least as many
    // of as written as it would correct, as a list edited keeps more than it
    // changes. A list holding none of the lines stored corrects only where
    // every line, two or more, names a wine stored (every line corrected):
    // otherwise its lines are new, as one line buying a wine again is.
    QHash<qint64, int> tenuesEnTout = tenues;
    for (auto m = memes.cbegin(); m != memes.cend(); ++m)
        tenuesEnTout[m.key()] += m.value();
    int plus = 0;
    for (const int n : tenuesEnTout)
        plus = std::max(plus, n);
    const auto corrige = [&](qint64 x) {
        if (plus == 0)
            return int(candidates.size()) == aCorriger && aCorriger >= 2;
        return tenuesEnTout.value(x) >= autres.value(x);
    };
    for (const Candidate& c : candidates)
        if (corrige(c.liste))
            (c.memes ? etat.lignes[c.ligne].connue : etat.lignes[c.ligne].corrigee) = true;
    // Its new lines stored as those of the list it holds most lines of,
    // where they are half of it or more.
    for (auto t = tenuesEnTout.cbegin(); t != tenuesEnTout.cend(); ++t)
        if (t.value() == plus && 2 * qsizetype(plus) >= qsizetype(etat.lignes.size()) && corrige(t.key()) &&
            (!etat.liste || t.key() < *etat.liste))
            etat.liste = t.key();
    // The lines a release before this one stored, which kept no key of them.
    TrouveAnciennes(p, etat);
    // The notes and the stop are this computer's, by the cellar's place: a
    // run of this release noted a list whose lines the cellar holds. The
    // releases before kept no line in it: their note is all there is, taken
    // as they took it.
    etat.faite = notee > 0 || (notee == 0 && (connues > 0 || !noteeEnCave));
    // A stopped run resumes where the lines before its stop are those it
    // handled. A cellar that does not know a line it stored is not the one it
    // stored into (another under the same name): no stop; one holding fewer
    // of the list's lines before the stop than it stored is told as a list
    // changed since. A stop an earlier release left is offered as it offered
    // it: it kept neither the lines it handled nor a line it stored.
    const QString v = SuiteReprise(p.fichier);
    const int sansCles = v.section(u'|', 4, 4).toInt();
    if (etat.reprise > 0 && v.isEmpty()) {
        // As it left it.
    } else if (etat.reprise > 0 && etat.stockees > sansCles && !temoinConnu) {
        etat.reprise = etat.stockees = 0;
    } else if (etat.reprise > 0) {
        etat.modifiee = v.section(u'|', 0, 0).toLatin1() != SuiteDesLignes(suite, etat.reprise) ||
                        connuesAvant + sansCles < etat.stockees;
        etat.nouvellesSeules = v.section(u'|', 2, 2) == u"1";
    }
    return etat;
}

CleLigne import_run::TemoinReprise(const QString& fichier)
{
    return QByteArray::fromHex(SuiteReprise(fichier).section(u'|', 3, 3).toLatin1());
}

int import_run::StockeesSansCles(const QString& fichier)
{
    const QString v = SuiteReprise(fichier);
    if (!v.isEmpty())
        return v.section(u'|', 4, 4).toInt();
    int stockees = 0;
    return RepriseImport(fichier, &stockees) > 0 ? stockees : 0;
}

void OublieLignesStockees()
{
    if (const QString table = db::TableLignesImportees(*gCnx); !table.isEmpty())
        gCnx->Execute(QStringLiteral("DELETE FROM %1").arg(table));
    QStringList faits = settings::Get(kCleFaits).split(u'\n', Qt::SkipEmptyParts);
    faits.removeIf([](const QString& f) { return f.startsWith(CleCave() + u'|'); });
    settings::Save(kCleFaits, faits.join(u'\n'));
}

int RepriseImport(const QString& fichier, int* stockees)
{
    ResoutJetonReprise(fichier);
    const QString v = settings::Get(kCleReprise);
    const qsizetype a = v.indexOf(u'|'), b = v.indexOf(u'|', a + 1);
    if (a < 0 || b < 0 || v.mid(b + 1) != CleFichier(fichier))
        return 0;
    if (stockees)
        *stockees = v.mid(a + 1, b - a - 1).toInt();
    return std::max(0, v.left(a).toInt());
}
