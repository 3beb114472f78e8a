// Makes a large cellar data file for the benchmarks, through the program's own
// table and key procedures and its database layer:
//   gen_cellar FILE [--wines N] [--entries N] [--exits N]
// The same arguments always give the same rows (fixed seed, own generator).
#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <cstdio>
#include <cstring>

#include "db/Schema.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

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

// Inserts rows of one table with a statement built from its description; columns
// not given take a blank text of the column's width, 0, or Null where allowed.
class Inserter {
public:
    Inserter(adodb::Connection& cnx, const QString& table) : m_cnx(cnx), m_def(db::tableDef(table))
    {
        QStringList cols, marks;
        for (const db::ColumnDef& c : m_def->columns) {
            if (c.autoIncrement)
                continue;
            m_index.insert(c.name, int(m_defaults.size()));
            cols << u'"' + c.name + u'"';
            marks << QStringLiteral("?");
            if (c.nullable)
                m_defaults << QVariant();
            else if (c.type == adodb::adVarWChar)
                m_defaults << QString(c.size, u' ');
            else if (c.type == adodb::adLongVarWChar)
                m_defaults << QStringLiteral(" ");
            else if (c.type == adodb::adLongVarBinary)
                m_defaults << QByteArray(1, '\0');
            else
                m_defaults << 0;
        }
        m_sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                    .arg(m_def->name, cols.join(u','), marks.join(u','));
    }
    // Starts a row from the defaults.
    Inserter& row()
    {
        m_row = m_defaults;
        return *this;
    }
    Inserter& set(const QString& column, const QVariant& v)
    {
        const int i = m_index.value(column, -1);
        if (i < 0) {
            std::fprintf(stderr, "no column %s in %s\n", qPrintable(column), qPrintable(m_def->name));
            std::exit(2);
        }
        m_row[i] = v;
        return *this;
    }
    long long insert()
    {
        m_cnx.Execute(m_sql, m_row);
        return m_cnx.LastInsertId();
    }

private:
    adodb::Connection& m_cnx;
    const db::TableDef* m_def;
    QString m_sql;
    QHash<QString, int> m_index;
    QVariantList m_defaults;
    QVariantList m_row;
};

QString stamp(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("12:00:00");
}

double oleDay(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// A finished rack layout (all cells present), in the stored byte format.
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
    for (int v : {3, 0, 0, 1, 2, 1, rows, cols, 0})  // Etat .. Decalee: letters for rows, numbers for columns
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
            i16(0);
            i16(c);
            i32(0x00FF00);
        }
    }
    return b;
}

struct Line {
    long long cli, pay, ter, cat, app, cru, mil, cnt, cnd;
    int packSize;
    int balance = 0;
    double price = 0;
    long long solId = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: gen_cellar FILE [--wines N] [--entries N] [--exits N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const QString file = QString::fromLocal8Bit(argv[1]);
    int nWines = 2000, nEntries = 100000, nExits = 100000;
    for (int i = 2; i < argc; ++i) {
        int* target = !std::strcmp(argv[i], "--wines")     ? &nWines
                      : !std::strcmp(argv[i], "--entries") ? &nEntries
                      : !std::strcmp(argv[i], "--exits")   ? &nExits
                                                           : nullptr;
        if (!target || i + 1 >= argc)
            return usage();
        *target = std::atoi(argv[++i]);
        if (*target < 0)
            return usage();
    }
    nWines = std::max(nWines, 1);

    QElapsedTimer timer;
    timer.start();
    Rng rng;
    try {
        QFile::remove(file);
        adodb::Catalog::Create(file);
        adodb::Connection cnx;
        cnx.Open(file);
        cnx.Execute(
            QStringLiteral("PRAGMA synchronous = OFF"));  // a new file: nothing to lose until it is made
        gCatalog.SetActiveConnection(&cnx);
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                t.create();
        for (const db::KeyDef& k : db::keyDefs())
            k.create();
        gCatalog.SetActiveConnection(nullptr);
        const qint64 schemaMs = timer.elapsed();

        cnx.BeginTrans();
        const QDate today(2024, 12, 31);
        const QString maj = stamp(today);

        // Reference lists.
        Inserter dev(cnx, QStringLiteral("Devise"));
        long long eur = 0;
        for (const auto& [lib, cod, taux] :
             {std::tuple{"Euro", "EUR", 1.0}, std::tuple{"Dollar US", "USD", 0.92},
              std::tuple{"Franc suisse", "CHF", 1.04}, std::tuple{"Livre", "GBP", 1.17}}) {
            const long long id = dev.row()
                                     .set(QStringLiteral("DevLib"), QString::fromUtf8(lib))
                                     .set(QStringLiteral("DevCod"), QString::fromUtf8(cod))
                                     .set(QStringLiteral("Taux"), taux)
                                     .set(QStringLiteral("Decim"), -1)
                                     .set(QStringLiteral("DatEff"), QStringLiteral("20020101"))
                                     .set(QStringLiteral("DevMaj"), maj)
                                     .insert();
            if (!eur)
                eur = id;
        }
        Inserter cli(cnx, QStringLiteral("Client"));
        std::vector<long long> owners;
        for (const auto& [nom, prenom] :
             {std::pair{"Dupont", "Jean"}, std::pair{"Martin", "Claire"}, std::pair{"García", "José"}})
            owners.push_back(cli.row()
                                 .set(QStringLiteral("Nom"), QString::fromUtf8(nom))
                                 .set(QStringLiteral("Prénom"), QString::fromUtf8(prenom))
                                 .set(QStringLiteral("Monnaie"), eur)
                                 .set(QStringLiteral("CliMaj"), maj)
                                 .insert());

        const auto simple = [&](const char* table, const char* libCol, const char* majCol,
                                std::initializer_list<const char*> libs, const char* labCol = nullptr) {
            Inserter ins(cnx, QString::fromLatin1(table));
            std::vector<long long> ids;
            for (const char* lib : libs) {
                ins.row()
                    .set(QString::fromUtf8(libCol), QString::fromUtf8(lib))
                    .set(QString::fromUtf8(majCol), maj);
                if (labCol)
                    ins.set(QString::fromUtf8(labCol), QString::fromUtf8(lib).left(8));
                ids.push_back(ins.insert());
            }
            return ids;
        };
        const auto cats = simple("Categ", "CatLib", "CatMaj",
                                 {"Rouge", "Blanc", "Rosé", "Effervescent", "Liquoreux"}, "CatLAb");
        const auto arts = simple("Art", "ArtLib", "ArtMaj", {".", "Le", "La", "Les", "L#"});
        const auto tits =
            simple("Titre", "TitLib", "TitMaj", {".", "Château", "Domaine", "Clos", "Mas", "Cave"});
        simple("Classement", "ClaLib", "ClaMaj",
               {"Divers", "Grand cru classé", "Premier cru", "Cru bourgeois"}, "ClaLab");
        simple("TypMet", "TMtLib", "TMtMaj", {"Viandes", "Poissons", "Fromages", "Desserts"});
        std::vector<long long> mills;
        {
            Inserter mil(cnx, QStringLiteral("Mill"));
            for (int y = 0; y <= 2022 - 1990 + 1; ++y)
                mills.push_back(mil.row()
                                    .set(QStringLiteral("MilLib"),
                                         y == 0 ? QStringLiteral(".") : QString::number(1989 + y))
                                    .set(QStringLiteral("MilMaj"), maj)
                                    .insert());
        }
        struct Pack {
            long long cnt, cnd;
            int size;
        };
        std::vector<Pack> packs;
        {
            Inserter cont(cnx, QStringLiteral("Cont"));
            Inserter cond(cnx, QStringLiteral("Cond"));
            const auto addCont = [&](const char* lib, double vol) {
                return cont.row()
                    .set(QStringLiteral("CntLib"), QString::fromUtf8(lib))
                    .set(QStringLiteral("CntLab"), QString::fromUtf8(lib).left(8))
                    .set(QStringLiteral("CntVol"), vol)
                    .set(QStringLiteral("CntMaj"), maj)
                    .insert();
            };
            const auto addCond = [&](const char* lib, int qte, long long cnt) {
                packs.push_back({cnt,
                                 cond.row()
                                     .set(QStringLiteral("CndLib"), QString::fromUtf8(lib))
                                     .set(QStringLiteral("CndLab"), QString::fromUtf8(lib).left(8))
                                     .set(QStringLiteral("QtéCnd"), qte)
                                     .set(QStringLiteral("Cnt_Id"), cnt)
                                     .set(QStringLiteral("CndMaj"), maj)
                                     .insert(),
                                 qte});
            };
            const long long btl = addCont("Bouteille", 0.75), mag = addCont("Magnum", 1.5),
                            demi = addCont("Demi", 0.375);
            addCont("Jéroboam", 3.0);
            addCond("Unité", 1, btl);
            addCond("Carton de 6", 6, btl);
            addCond("Carton de 12", 12, btl);
            addCond("Caisse bois de 6", 6, btl);
            addCond("Magnum unité", 1, mag);
            addCond("Carton de 12 demis", 12, demi);
        }
        const auto tfos =
            simple("TypFou", "TFoLib", "TFoMaj", {"Divers", "Caviste", "Producteur", "Négociant"});
        std::vector<long long> fous;
        {
            Inserter fou(cnx, QStringLiteral("Fournisseur"));
            for (int i = 1; i <= 20; ++i)
                fous.push_back(fou.row()
                                   .set(QStringLiteral("FouNom"), QStringLiteral("Fournisseur %1").arg(i))
                                   .set(QStringLiteral("FouVil"), QStringLiteral("Ville %1").arg(i))
                                   .set(QStringLiteral("TFo_Id"), tfos[i % tfos.size()])
                                   .set(QStringLiteral("FouMaj"), maj)
                                   .insert());
        }

        // Countries, their regions and the regions' appellations.
        struct Region {
            long long pay, ter;
            std::vector<long long> apps;
        };
        std::vector<Region> regions;
        {
            Inserter pays(cnx, QStringLiteral("Pays"));
            Inserter ter(cnx, QStringLiteral("Terroir"));
            Inserter app(cnx, QStringLiteral("App"));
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
                const long long pay = pays.row()
                                          .set(QStringLiteral("PayLib"), QString::fromUtf8(country))
                                          .set(QStringLiteral("PayLAb"), QString::fromUtf8(country).left(8))
                                          .set(QStringLiteral("PayMaj"), maj)
                                          .insert();
                for (const char* r : regs) {
                    Region reg{pay,
                               ter.row()
                                   .set(QStringLiteral("TerLib"), QString::fromUtf8(r))
                                   .set(QStringLiteral("TerLab"), QString::fromUtf8(r).left(8))
                                   .set(QStringLiteral("Pay_Id"), pay)
                                   .set(QStringLiteral("TerMaj"), maj)
                                   .insert(),
                               {}};
                    for (int a = 1; a <= 4; ++a)
                        reg.apps.push_back(
                            app.row()
                                .set(QStringLiteral("AppLib"),
                                     QStringLiteral("%1 %2").arg(QString::fromUtf8(r).left(24)).arg(a))
                                .set(QStringLiteral("AppLab"), QStringLiteral("App %1").arg(a))
                                .set(QStringLiteral("Pay_Id"), pay)
                                .set(QStringLiteral("Ter_Id"), reg.ter)
                                .set(QStringLiteral("AppMaj"), maj)
                                .insert());
                    regions.push_back(std::move(reg));
                }
            }
        }

        // Wines, each with one to three stock lines (owner, vintage, container and packaging).
        const char* const names[] = {"Beauregard", "Belair",   "Bellevue",  "Montrose", "Lafleur",
                                     "Pichon",     "Fonroque", "Gloria",    "Sénéjac",  "Les Ormes",
                                     "Puygueraud", "Clément",  "Figeac",    "Canon",    "Angélus",
                                     "La Tour",    "Mazeyres", "Haut-Brion"};
        std::vector<Line> lines;
        {
            Inserter cru(cnx, QStringLiteral("Cru"));
            for (int w = 0; w < nWines; ++w) {
                const Region& reg = regions[rng.below(int(regions.size()))];
                const long long app = reg.apps[rng.below(int(reg.apps.size()))];
                const long long cruId =
                    cru.row()
                        .set(QStringLiteral("CruLib"),
                             QStringLiteral("%1 %2")
                                 .arg(QString::fromUtf8(names[w % std::size(names)]))
                                 .arg(w + 1))
                        .set(QStringLiteral("CruLab"), QStringLiteral("C%1").arg(w + 1))
                        .set(QStringLiteral("CruCom"), QStringLiteral("Vin n° %1").arg(w + 1))
                        .set(QStringLiteral("Pay_Id"), reg.pay)
                        .set(QStringLiteral("Ter_Id"), reg.ter)
                        .set(QStringLiteral("App_Id"), app)
                        .set(QStringLiteral("Tit_Id"), tits[rng.below(int(tits.size()))])
                        .set(QStringLiteral("Art_Id"), arts[rng.below(int(arts.size()))])
                        .set(QStringLiteral("Eff_Chk"), 0)
                        .set(QStringLiteral("CruMaj"), maj)
                        .insert();
                const long long cat = cats[rng.below(int(cats.size()))];
                const int vintages = rng.range(1, 3);
                const int firstMil = rng.range(1, int(mills.size()) - vintages);
                for (int v = 0; v < vintages; ++v) {
                    const Pack& p = packs[rng.below(int(packs.size()))];
                    Line l{owners[rng.below(int(owners.size()))],
                           reg.pay,
                           reg.ter,
                           cat,
                           app,
                           cruId,
                           mills[firstMil + v],
                           p.cnt,
                           p.cnd,
                           p.size};
                    lines.push_back(l);
                }
            }
        }

        // Movements in date order over ten years; an exit takes from a line that has stock.
        Inserter ent(cnx, QStringLiteral("Entree"));
        Inserter sor(cnx, QStringLiteral("Sortie"));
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
            Inserter& ins = entry ? ent : sor;
            int li;
            int qteCnd, qteCnt;
            if (entry) {
                li = rng.below(int(lines.size()));
                qteCnd = rng.range(1, 2);
                qteCnt = qteCnd * lines[li].packSize;
                lines[li].price = rng.range(500, 8000) / 100.0;
                lines[li].balance += qteCnt;
                if (where[li] < 0) {
                    where[li] = int(stocked.size());
                    stocked.push_back(li);
                }
            } else {
                const int s = rng.below(int(stocked.size()));
                li = stocked[s];
                qteCnt = std::min(lines[li].balance, rng.range(1, 3));
                qteCnd = qteCnt;
                lines[li].balance -= qteCnt;
                if (lines[li].balance == 0) {  // swap out of the stocked list
                    stocked[s] = stocked.back();
                    where[stocked[s]] = s;
                    stocked.pop_back();
                    where[li] = -1;
                }
            }
            const Line& l = lines[li];
            ins.row()
                .set(QStringLiteral("Cli_Id"), l.cli)
                .set(QStringLiteral("Pay_Id"), l.pay)
                .set(QStringLiteral("Ter_Id"), l.ter)
                .set(QStringLiteral("Cat_Id"), l.cat)
                .set(QStringLiteral("App_Id"), l.app)
                .set(QStringLiteral("Cru_Id"), l.cru)
                .set(QStringLiteral("Mil_Id"), l.mil)
                .set(QStringLiteral("Cnt_Id"), l.cnt)
                .set(QStringLiteral("Cnd_Id"), l.cnd)
                .set(QStringLiteral("QtéCnd"), qteCnd)
                .set(QStringLiteral("QtéCnt"), qteCnt)
                .set(QStringLiteral("PrixUn"), l.price)
                .set(QStringLiteral("PrixUE"), l.price)
                .set(QStringLiteral("DevOri"), QStringLiteral("EUR"))
                .set(QStringLiteral("Date"), oleDay(date))
                .set(QStringLiteral("Dat1"), date.toString(QStringLiteral("yyyyMMdd")))
                .set(QStringLiteral("Dat2"), date.toString(QStringLiteral("yyyyMM")))
                .set(entry ? QStringLiteral("MvEMaj") : QStringLiteral("MvSMaj"), stamp(date));
            if (entry)
                ins.set(QStringLiteral("Fou_Id"), fous[rng.below(int(fous.size()))]);
            ins.insert();
            ++(entry ? doneEntries : doneExits);
        }

        // Two racks of the first owner, filled with that owner's bottles in stock.
        struct Rack {
            const char* name;
            int rows, cols;
            long long id = 0;
        } racks[] = {{"Cave principale", 10, 12}, {"Casier cuisine", 6, 8}};
        Inserter rngIns(cnx, QStringLiteral("Rng"));
        for (Rack& r : racks)
            r.id = rngIns.row()
                       .set(QStringLiteral("Nom"), QString::fromUtf8(r.name))
                       .set(QStringLiteral("Tab"), rackLayout(QString::fromUtf8(r.name), r.rows, r.cols))
                       .set(QStringLiteral("Cli_Id"), owners[0])
                       .set(QStringLiteral("RngMaj"), maj)
                       .insert();

        // Stock lines with their final balance, then the rack cells of the stocked ones.
        Inserter sol(cnx, QStringLiteral("Solde"));
        for (Line& l : lines) {
            const int year = 1989 + int(l.mil - mills.front());
            l.solId = sol.row()
                          .set(QStringLiteral("Cli_Id"), l.cli)
                          .set(QStringLiteral("Pay_Id"), l.pay)
                          .set(QStringLiteral("Ter_Id"), l.ter)
                          .set(QStringLiteral("Cat_Id"), l.cat)
                          .set(QStringLiteral("App_Id"), l.app)
                          .set(QStringLiteral("Cru_Id"), l.cru)
                          .set(QStringLiteral("Mil_Id"), l.mil)
                          .set(QStringLiteral("Cnt_Id"), l.cnt)
                          .set(QStringLiteral("Cnd_Id"), l.cnd)
                          .set(QStringLiteral("QtéCnt"), l.balance)
                          .set(QStringLiteral("PrixUn"), l.price)
                          .set(QStringLiteral("PrixUE"), l.price)
                          .set(QStringLiteral("Avant"), year > 1989 ? (year + 12) * 100 + 12 : 0)
                          .set(QStringLiteral("Apres"), year > 1989 ? (year + 3) * 100 + 1 : 0)
                          .set(QStringLiteral("DevOri"), QStringLiteral("EUR"))
                          .set(QStringLiteral("SolMaj"), maj)
                          .insert();
        }
        Inserter rdt(cnx, QStringLiteral("RDt"));
        int placed = 0;
        size_t li = 0;
        int usedOfLine = 0;
        for (const Rack& r : racks) {
            for (int row = 0; row < r.rows; ++row) {
                for (int col = 0; col < r.cols; ++col) {
                    while (li < lines.size() &&
                           (lines[li].cli != owners[0] || usedOfLine >= lines[li].balance)) {
                        ++li;
                        usedOfLine = 0;
                    }
                    if (li == lines.size())
                        break;
                    rdt.row()
                        .set(QStringLiteral("Lig"), QString(QChar(u'A' + row)))
                        .set(QStringLiteral("Col"), QString::number(col + 1))
                        .set(QStringLiteral("Sol_Id"), lines[li].solId)
                        .set(QStringLiteral("Rng_Id"), r.id)
                        .set(QStringLiteral("RDtMaj"), maj)
                        .insert();
                    ++usedOfLine;
                    ++placed;
                }
            }
        }
        cnx.CommitTrans();
        cnx.Close();
        std::printf("%s: %d wines, %zu stock lines, %d entries, %d exits, %d rack cells "
                    "(schema %lld ms, total %lld ms)\n",
                    qPrintable(file), nWines, lines.size(), doneEntries, doneExits, placed, schemaMs,
                    timer.elapsed());
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "gen_cellar: %s (%ld)\n", qPrintable(e.description), e.number);
        return 1;
    }
    return 0;
}
