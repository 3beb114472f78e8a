// Makes a large cellar data file for the benchmarks with the program's own
// schema, its rows written by the table families themselves on a connection
// straight on the new file, in one transaction:
//   gen_cellar FILE [--wines N] [--entries N] [--exits N] [--racks N] [--cells N]
// Every row goes through the families, movements included (packagings, which
// have no family to add them, are written as the families write theirs). The
// same arguments always give the same rows (fixed seed, own generator).
#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Famille.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"
#include "Programme.h"

namespace {

// xorshift64*: portable, so the file is the same on every machine.
struct Rng {
    quint64 s = 0x9E3779B97F4A7C15ull;
    quint64 next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    int below(int n) { return int(next() % quint64(n)); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
};

double oleDay(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// A finished rack layout (every cell present, rows by letters, columns by
// numbers), in the stored byte format.
QByteArray rackLayout(const QString& name, int rows, int cols)
{
    QByteArray b;
    const auto i16 = [&](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto i32 = [&](qint32 v) {
        for (int k = 0; k < 4; ++k)
            b.append(char((v >> (8 * k)) & 0xFF));
    };
    b.append("\x23\x26\xE9\xE7", 4);
    i32(52);
    b.append(name.toLatin1().leftJustified(32, ' ', true));
    for (int v : {3, 0, 0, 1, 2, 1, rows, cols, 0})
        i16(v);
    b.append("00", 2);
    i32(rows * 8);
    for (int r = 0; r < rows; ++r) {
        b.append(char('A' + r)).append(' ');
        i16(0);
        i16(1);
        i32(cols);
        i32(0);
        for (int c = 0; c < cols; ++c) {
            i16(-1);
            i16(c);
            i32(0x00FF00);
        }
    }
    return b;
}

struct Line {
    int32_t cli, pay, ter, cat, app, cru, mil, cnt, cnd;
    int packSize;
    int balance = 0;
    double price = 0;
    int32_t solId = 0;
    QString place = {};
};

struct Movement {
    bool entry;
    int line;
    int qteCnd, qteCnt;
    double price;
    QDate date;
    int32_t fou;
};

// A movement as the families write it: the record of an entry or an exit.
template <class Rec> void fillMovement(Rec& r, const Line& l, const Movement& m)
{
    r.Cli_Id = l.cli;
    r.Pay_Id = l.pay;
    r.Ter_Id = l.ter;
    r.Cat_Id = l.cat;
    r.App_Id = l.app;
    r.Cru_Id = l.cru;
    r.Mil_Id = l.mil;
    r.Cnt_Id = l.cnt;
    r.Cnd_Id = l.cnd;
    r.QtéCnd = m.qteCnd;
    r.QtéCnt = m.qteCnt;
    r.PrixUn = m.price;
    r.PrixUE = m.price;
    r.DevOri = QStringLiteral("EUR");
    r.Date = oleDay(m.date);
    r.Dat1 = m.date.toString(QStringLiteral("yyyyMMdd"));
    r.Dat2 = m.date.toString(QStringLiteral("yyyyMM"));
}

constexpr const char* kUsage =
    "gen_cellar FILE [--wines N] [--entries N] [--exits N] [--racks N] [--cells N]";

int usage()
{
    std::fprintf(stderr, "usage: %s\n", kUsage);
    return 2;
}

// A count: digits only, within an int.
bool lisNombre(const char* texte, int& n)
{
    char* fin = nullptr;
    errno = 0;
    const long v = std::strtol(texte, &fin, 10);
    if (fin == texte || *fin || errno || v < 0 || v > std::numeric_limits<int>::max() || !std::isdigit(*texte))
        return false;
    n = int(v);
    return true;
}

// The columns of a rack of n cells: the most, up to 40, that divide n into 26 rows or fewer; 0 when
// none does.
int colonnesCasier(int n)
{
    for (int c = 40; c >= 1; --c)
        if (n % c == 0 && n / c <= 26)
            return c;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString file = mesure::Cave(argc, argv, kUsage, false);
    if (file.isEmpty())
        return 2;
    int nWines = 2000, nEntries = 100000, nExits = 100000, nRacks = 2, nCells = 1000;
    for (int i = 2; i < argc; ++i) {
        int* target = !std::strcmp(argv[i], "--wines")     ? &nWines
                      : !std::strcmp(argv[i], "--entries") ? &nEntries
                      : !std::strcmp(argv[i], "--exits")   ? &nExits
                      : !std::strcmp(argv[i], "--racks")   ? &nRacks
                      : !std::strcmp(argv[i], "--cells")   ? &nCells
                                                           : nullptr;
        if (!target || i + 1 >= argc || !lisNombre(argv[++i], *target))
            return usage();
    }
    nWines = std::max(nWines, 1);
    // A rack's rows are letters: its cells go in at most 26 rows of at most 40 columns.
    const int nCols = colonnesCasier(nCells);
    if (nRacks > 1000 || nCols == 0)
        return usage();

    QElapsedTimer timer;
    timer.start();
    Rng rng;
    QTemporaryDir work;
    try {
        QFile::remove(file);
        CreeFichierDonnees(file);
        const qint64 schemaMs = timer.elapsed();

        // Straight on the new file: no front database, no settings.
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(file);
        gCnx->Execute(QStringLiteral("PRAGMA synchronous = OFF"));  // nothing to lose until it is made
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        ReinitialiseEtats();
        Transaction transaction;
        const QDate today(2024, 12, 31);

        // Reference lists.
        int32_t eur = 0;
        for (const auto& [lib, cod, taux] :
             {std::tuple{"Euro", "EUR", 1.0}, std::tuple{"Dollar US", "USD", 0.92},
              std::tuple{"Franc suisse", "CHF", 1.04}, std::tuple{"Livre", "GBP", 1.17}}) {
            Rec_Devise d;
            d.DevLib = QString::fromUtf8(lib);
            d.DevCod = QString::fromUtf8(cod);
            d.Taux = taux;
            d.Decim = true;
            d.DatEff = QStringLiteral("20020101");
            Devise_AddNew(d);
            if (!eur)
                eur = d.Dev_Id;
        }
        std::vector<int32_t> owners;
        for (const auto& [nom, prenom] :
             {std::pair{"Dupont", "Jean"}, std::pair{"Martin", "Claire"}, std::pair{"García", "José"}}) {
            Rec_Client c;
            c.Nom = QString::fromUtf8(nom);
            c.Prénom = QString::fromUtf8(prenom);
            c.Monnaie = eur;
            Client_AddNew(c);
            owners.push_back(c.Cli_Id);
        }
        // The stock and movement families hold the first owner's rows.
        gCliId = owners[0];
        gClient.Cli_Id = owners[0];

        std::vector<int32_t> cats, arts, tits, mills, tfos, fous;
        for (const char* lib : {"Rouge", "Blanc", "Rosé", "Effervescent", "Liquoreux"}) {
            Rec_Categ r;
            r.CatLib = QString::fromUtf8(lib);
            r.CatLAb = QString::fromUtf8(lib).left(8);
            Categ_AddNew(r);
            cats.push_back(r.Cat_Id);
        }
        for (const char* lib : {"", "Le", "La", "Les", "L'"}) {
            Rec_Art r;
            r.ArtLib = QString::fromUtf8(lib);
            Art_AddNew(r);
            arts.push_back(r.Art_Id);
        }
        for (const char* lib : {".", "Château", "Domaine", "Clos", "Mas", "Cave"}) {
            Rec_Titre r;
            r.TitLib = QString::fromUtf8(lib);
            Titre_AddNew(r);
            tits.push_back(r.Tit_Id);
        }
        std::vector<int32_t> clas;
        for (const char* lib : {"Divers", "Grand cru classé", "Premier cru", "Cru bourgeois"}) {
            Rec_Classement r;
            r.ClaLib = QString::fromUtf8(lib);
            r.ClaLab = QString::fromUtf8(lib).left(8);
            Classement_AddNew(r);
            clas.push_back(r.Cla_Id);
        }
        for (const char* lib : {"Viandes", "Poissons", "Fromages", "Desserts"}) {
            Rec_TypMet r;
            r.TMtLib = QString::fromUtf8(lib);
            TypMet_AddNew(r);
        }
        for (int y = 0; y <= 2022 - 1990 + 1; ++y) {
            Rec_Mill r;
            r.MilLib = y == 0 ? QStringLiteral(".") : QString::number(1989 + y);
            Mill_AddNew(r);
            mills.push_back(r.Mil_Id);
        }
        struct Pack {
            int32_t cnt, cnd;
            int size;
        };
        std::vector<Pack> packs;
        {
            const auto addCont = [&](const char* lib, float vol) {
                Rec_Cont r;
                r.CntLib = QString::fromUtf8(lib);
                r.CntLAb = QString::fromUtf8(lib).left(8);
                r.CntVol = vol;
                Cont_AddNew(r);
                return r.Cnt_Id;
            };
            // Packagings have no family to add them: written as the families write their rows.
            const auto addCond = [&](const char* lib, int qte, int32_t cnt) {
                SetMajStamp();
                gCnx->Execute(QStringLiteral("INSERT INTO Cond (CndLib, CndLab, QtéCnd, Cnt_Id, CndMaj) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {famille::TexteStocke(QString::fromUtf8(lib), 32),
                               famille::TexteStocke(QString::fromUtf8(lib).left(8), 8), qte, cnt,
                               gMajDate + gMajHeure});
                packs.push_back({cnt, int32_t(gCnx->LastInsertId()), qte});
            };
            const int32_t btl = addCont("Bouteille", 0.75f), mag = addCont("Magnum", 1.5f),
                          demi = addCont("Demi", 0.375f);
            addCont("Jéroboam", 3.0f);
            addCond("Unité", 1, btl);
            addCond("Carton de 6", 6, btl);
            addCond("Carton de 12", 12, btl);
            addCond("Caisse bois de 6", 6, btl);
            addCond("Magnum unité", 1, mag);
            addCond("Carton de 12 demis", 12, demi);
        }
        for (const char* lib : {"Divers", "Caviste", "Producteur", "Négociant"}) {
            Rec_TypFou r;
            r.TFoLib = QString::fromUtf8(lib);
            TypFou_AddNew(r);
            tfos.push_back(r.TFo_Id);
        }
        for (int i = 1; i <= 20; ++i) {
            Rec_Fournisseur r;
            r.FouNom = QStringLiteral("Fournisseur %1").arg(i);
            r.FouVil = QStringLiteral("Ville %1").arg(i);
            r.TFo_Id = tfos[size_t(i) % tfos.size()];
            Fournisseur_AddNew(r);
            fous.push_back(r.Fou_Id);
        }

        // Countries, their regions and the regions' appellations.
        struct Region {
            int32_t pay, ter;
            std::vector<int32_t> apps;
        };
        std::vector<Region> regions;
        {
            const std::vector<std::pair<const char*, std::vector<const char*>>> geo = {
                {"France",
                 {"Bordeaux", "Bourgogne", "Vallée du Rhône", "Loire", "Alsace", "Champagne", "Languedoc"}},
                {"Italie", {"Piémont", "Toscane", "Vénétie", "Sicile"}},
                {"Espagne", {"Rioja", "Ribera del Duero", "Priorat", "Jerez"}},
                {"Allemagne", {"Mosel", "Rheingau", "Pfalz"}},
                {"Portugal", {"Douro", "Dão", "Alentejo"}},
                {"États-Unis", {"Napa Valley", "Sonoma", "Oregon"}},
                {"Chili", {"Maipo", "Colchagua"}},
                {"Afrique du Sud", {"Stellenbosch", "Paarl"}},
            };
            for (const auto& [country, regs] : geo) {
                Rec_Pays p;
                p.PayLib = QString::fromUtf8(country);
                p.PayLAb = QString::fromUtf8(country).left(8);
                Pays_AddNew(p);
                for (const char* name : regs) {
                    Rec_Terroir t;
                    t.TerLib = QString::fromUtf8(name);
                    t.TerLab = QString::fromUtf8(name).left(8);
                    t.Pay_Id = p.Pay_Id;
                    Terroir_AddNew(t);
                    Region reg{p.Pay_Id, t.Ter_Id, {}};
                    for (int a = 1; a <= 4; ++a) {
                        Rec_App r;
                        r.AppLib = QStringLiteral("%1 %2").arg(QString::fromUtf8(name).left(24)).arg(a);
                        r.AppLab = QStringLiteral("App %1").arg(a);
                        r.Pay_Id = p.Pay_Id;
                        r.Ter_Id = t.Ter_Id;
                        App_AddNew(r);
                        reg.apps.push_back(r.App_Id);
                    }
                    regions.push_back(std::move(reg));
                }
            }
        }
        const qint64 referenceMs = timer.elapsed();

        // Wines, each with one to three stock lines (owner, vintage, container and packaging).
        const char* const names[] = {"Beauregard", "Belair",   "Bellevue",  "Montrose", "Lafleur",
                                     "Pichon",     "Fonroque", "Gloria",    "Sénéjac",  "Les Ormes",
                                     "Puygueraud", "Clément",  "Figeac",    "Canon",    "Angélus",
                                     "La Tour",    "Mazeyres", "Haut-Brion"};
        std::vector<Line> lines;
        for (int w = 0; w < nWines; ++w) {
            const Region& reg = regions[size_t(rng.below(int(regions.size())))];
            Rec_Cru c;
            c.CruLib = QStringLiteral("%1 %2")
                           .arg(QString::fromUtf8(names[size_t(w) % std::size(names)]))
                           .arg(w + 1);
            c.CruLAb = QStringLiteral("C%1").arg(w + 1);
            c.CruCom = QStringLiteral("Vin n° %1").arg(w + 1);
            c.Pay_Id = reg.pay;
            c.Ter_Id = reg.ter;
            c.App_Id = reg.apps[size_t(rng.below(int(reg.apps.size())))];
            c.Tit_Id = tits[size_t(rng.below(int(tits.size())))];
            c.Art_Id = arts[size_t(rng.below(int(arts.size())))];
            Cru_AddNew(c);
            const int32_t cat = cats[size_t(rng.below(int(cats.size())))];
            const int vintages = rng.range(1, 3);
            const int firstMil = rng.range(1, int(mills.size()) - vintages);
            for (int v = 0; v < vintages; ++v) {
                const Pack& p = packs[size_t(rng.below(int(packs.size())))];
                Line l{owners[size_t(rng.below(int(owners.size())))],
                       reg.pay,
                       reg.ter,
                       cat,
                       c.App_Id,
                       c.Cru_Id,
                       mills[size_t(firstMil + v)],
                       p.cnt,
                       p.cnd,
                       p.size};
                lines.push_back(l);
            }
        }
        const qint64 winesMs = timer.elapsed();

        // The movements in date order over ten years, planned before anything is written: an exit
        // takes from a line that has stock; the lines get their final balance and last price.
        std::vector<Movement> movements;
        {
            std::vector<int> stocked;  // lines with a positive balance
            std::vector<int> where(lines.size(), -1);
            const QDate first(2015, 1, 1);
            const int days = int(first.daysTo(today));
            const long long total = qint64(nEntries) + nExits;
            int doneEntries = 0, doneExits = 0;
            for (long long k = 0; k < total && (doneEntries < nEntries || doneExits < nExits); ++k) {
                const QDate date = first.addDays(int(k * days / std::max<long long>(total, 1)));
                const int leftEntries = nEntries - doneEntries, leftExits = nExits - doneExits;
                const bool entry = leftExits == 0 || stocked.empty() ||
                                   (leftEntries > 0 && rng.below(leftEntries + leftExits) < leftEntries);
                if (entry && leftEntries == 0)
                    break;  // no stock left for the remaining exits
                Movement m{entry, 0, 0, 0, 0, date, 0};
                if (entry) {
                    m.line = rng.below(int(lines.size()));
                    Line& l = lines[size_t(m.line)];
                    m.qteCnd = rng.range(1, 2);
                    m.qteCnt = m.qteCnd * l.packSize;
                    l.price = rng.range(500, 8000) / 100.0;
                    l.balance += m.qteCnt;
                    m.fou = fous[size_t(rng.below(int(fous.size())))];
                    if (where[size_t(m.line)] < 0) {
                        where[size_t(m.line)] = int(stocked.size());
                        stocked.push_back(m.line);
                    }
                    ++doneEntries;
                } else {
                    const int s = rng.below(int(stocked.size()));
                    m.line = stocked[size_t(s)];
                    Line& l = lines[size_t(m.line)];
                    m.qteCnt = std::min(l.balance, rng.range(1, 3));
                    m.qteCnd = m.qteCnt;
                    l.balance -= m.qteCnt;
                    if (l.balance == 0) {  // swap out of the stocked list
                        stocked[size_t(s)] = stocked.back();
                        where[size_t(stocked[size_t(s)])] = s;
                        stocked.pop_back();
                        where[size_t(m.line)] = -1;
                    }
                    ++doneExits;
                }
                m.price = lines[size_t(m.line)].price;
                movements.push_back(m);
            }
        }

        // The racks of the first owner (two of 25 rows by 40 columns unless asked otherwise), filled
        // with that owner's bottles in stock.
        struct Rack {
            QString name;
            int rows, cols;
            int32_t id = 0;
        };
        std::vector<Rack> racks;
        for (int k = 0; k < nRacks; ++k)
            racks.push_back({k == 0   ? QStringLiteral("Cave principale")
                             : k == 1 ? QStringLiteral("Cave du fond")
                                      : QStringLiteral("Casier %1").arg(k + 1),
                             nCells / nCols, nCols});
        struct Cell {
            int rack, row, col, line;
        };
        std::vector<Cell> cells;
        {
            size_t li = 0;
            int usedOfLine = 0;
            for (int k = 0; k < int(racks.size()); ++k)
                for (int row = 0; row < racks[size_t(k)].rows; ++row)
                    for (int col = 0; col < racks[size_t(k)].cols; ++col) {
                        while (li < lines.size() &&
                               (lines[li].cli != owners[0] || usedOfLine >= lines[li].balance)) {
                            ++li;
                            usedOfLine = 0;
                        }
                        if (li == lines.size())
                            break;
                        cells.push_back({k, row, col, int(li)});
                        // The place of a line names the rack of its first bottle.
                        if (lines[li].place.isEmpty())
                            lines[li].place = racks[size_t(k)].name;
                        ++usedOfLine;
                    }
        }

        // Stock lines with their final balance, for every owner: the family holds the first
        // owner's and reloads the others' by their new id.
        for (Line& l : lines) {
            const int year = 1989 + int(l.mil - mills.front());
            Rec_Solde s;
            s.Cli_Id = l.cli;
            s.Pay_Id = l.pay;
            s.Ter_Id = l.ter;
            s.Cat_Id = l.cat;
            s.App_Id = l.app;
            s.Cru_Id = l.cru;
            s.Mil_Id = l.mil;
            s.Cnt_Id = l.cnt;
            s.Cnd_Id = l.cnd;
            s.QtéCnt = l.balance;
            s.PrixUn = l.price;
            s.PrixUE = l.price;
            s.DevOri = QStringLiteral("EUR");
            if (year > 1989) {
                s.Apres = (year + 3) * 100 + 1;
                s.Avant = (year + 12) * 100 + 12;
                s.MntOri = (year + 5) + (year + 10) / 10000.0;
            }
            s.Empl = l.place;
            Solde_AddNew(s);
            if (gEtatSolde.Fin != 0 || s.Sol_Id == 0)
                throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("stock line not stored"),
                                QStringLiteral("gen_cellar"));
            l.solId = s.Sol_Id;
        }
        const qint64 linesMs = timer.elapsed();

        // One classification per wine and vintage.
        QSet<QString> classified;
        int nClassified = 0;
        for (const Line& l : lines) {
            const QString key = QStringLiteral("%1/%2/%3").arg(l.cru).arg(l.cat).arg(l.mil);
            if (classified.contains(key))
                continue;
            classified.insert(key);
            Rec_ClaVin r;
            r.Pay_Id = l.pay;
            r.Ter_Id = l.ter;
            r.Cat_Id = l.cat;
            r.App_Id = l.app;
            r.Cru_Id = l.cru;
            r.Mil_Id = l.mil;
            r.Cla_Id = clas[size_t(nClassified) % clas.size()];
            ClaVin_AddNew(r);
            ++nClassified;
        }

        // The racks, their layouts through the work file, then one cell row per placed bottle.
        gFicRngmnt = work.filePath(QStringLiteral("rngmnt.tmp"));
        for (Rack& r : racks) {
            QFile plan(gFicRngmnt);
            if (!plan.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                plan.write(rackLayout(r.name, r.rows, r.cols)) < 0)
                throw vb::Error(vb::ErrPermission, QStringLiteral("cannot write %1").arg(gFicRngmnt),
                                QStringLiteral("gen_cellar"));
            plan.close();
            Rec_Rng k;
            k.Nom = r.name;
            k.Cli_Id = owners[0];
            Rng_AddNew(k);
            r.id = k.Rng_Id;
        }
        for (const Cell& c : cells) {
            gRDt.Lig = QString(QChar(u'A' + c.row));
            gRDt.Col = QString::number(c.col + 1);
            gRDt.Rng_Id = racks[size_t(c.rack)].id;
            gRDt.Sol_Id = lines[size_t(c.line)].solId;
            RDt_AddNew(gRDt);
        }
        const qint64 racksMs = timer.elapsed();

        // Movements, in date order. The time of each tenth of them shows whether
        // a write costs more as the tables grow.
        QElapsedTimer familyTimer;
        familyTimer.start();
        std::vector<qint64> tenths;
        const size_t tenth = std::max<size_t>(1, movements.size() / 10);
        for (size_t i = 0; i < movements.size(); ++i) {
            const Movement& m = movements[i];
            const Line& l = lines[size_t(m.line)];
            if (m.entry) {
                Rec_Entree r;
                fillMovement(r, l, m);
                r.Fou_Id = m.fou;
                Entree_AddNew(r);
            } else {
                Rec_Sortie r;
                fillMovement(r, l, m);
                Sortie_AddNew(r);
            }
            if ((i + 1) % tenth == 0 && tenths.size() < 10)
                tenths.push_back(familyTimer.elapsed());
        }
        const qint64 familyMs = familyTimer.elapsed();
        transaction.Commit();
        DB_Close();

        long long entries = 0;
        for (const Movement& m : movements)
            entries += m.entry;
        std::printf("%s: %d wines, %zu stock lines, %d classifications, %lld entries, %lld exits, %zu rack "
                    "cells\n",
                    qPrintable(file), nWines, lines.size(), nClassified, entries,
                    qint64(movements.size()) - entries, cells.size());
        std::printf("  schema %lld ms; through the families: reference tables %lld ms, wines %lld ms, "
                    "stock lines %lld ms, classifications and racks %lld ms\n",
                    schemaMs, referenceMs - schemaMs, winesMs - referenceMs, linesMs - winesMs,
                    racksMs - linesMs);
        std::printf("  movements: %zu through the families in %lld ms\n", movements.size(), familyMs);
        if (tenths.size() == 10 && movements.size() >= 10) {
            std::printf("  each tenth of them (%zu movements), in ms:", tenth);
            for (size_t i = 0; i < tenths.size(); ++i)
                std::printf(" %lld", tenths[i] - (i ? tenths[i - 1] : 0));
            std::printf("\n");
        }
        std::printf("  total %lld ms\n", timer.elapsed());
    } catch (const vb::Error& e) {
        DB_Close();
        std::fprintf(stderr, "gen_cellar: %s (%ld)\n", qPrintable(e.description), e.number);
        return 1;
    }
    return 0;
}
