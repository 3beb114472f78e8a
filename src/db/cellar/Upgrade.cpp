#include "db/cellar/Upgrade.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <vector>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

void (*gAutourEtape)(int version, bool apres) = nullptr;

namespace {

struct EcartEtape {
    const char* table;
    const char* colonne;  // the index's name for an index
    EcartDesign ecart;
};

// One step of the design: what it mends, and how. Its note is its record's
// text: what it changed or took away.
struct Etape {
    int version;
    std::vector<EcartEtape> ecarts;
    // Whether it would take something away from this cellar (rows unplaced,
    // paths dropped): a file is copied first.
    bool (*retire)(adodb::Connection& cnx) = nullptr;
    QString (*applique)(adodb::Connection& cnx, const ContexteMiseAJour& ctx, QStringList& avis);
    // It changes server cellars only: a file neither runs nor records it.
    bool serveurSeul = false;
};

// The catalog of the cellar the connection is open on.
adodb::Catalog CatalogueDe(adodb::Connection& cnx)
{
    adodb::Catalog cat;
    cat.SetActiveConnection(&cnx);
    return cat;
}

// Older files' exits lacked the texts of their day and month: the columns
// added, each exit's taken from its date.
QString DatesDesSorties(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    adodb::Catalog cat = CatalogueDe(cnx);
    const QString table = QStringLiteral("Sortie");
    QStringList manquantes;
    for (const char* nom : {"Dat1", "Dat2"})
        if (cat.HasTable(table) && cat.ColumnType(table, QString::fromUtf8(nom)) == 0)
            manquantes << QString::fromUtf8(nom);
    if (manquantes.isEmpty())
        return {};
    const db::TableDef* def = db::tableDef(table);
    for (const QString& nom : manquantes) {
        const db::ColumnDef* c = def->column(nom);
        adodb::ColumnSpec col;
        col.name = c->name;
        col.type = c->type;
        col.size = c->size;
        col.nullable = c->nullable;
        cat.AppendColumn(table, col);
    }
    QStringList affectations;
    for (const QString& nom : manquantes)
        affectations << nom + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("UPDATE Sortie SET %1 WHERE Date = ?").arg(affectations.join(QStringLiteral(", ")));
    long long lignes = 0;
    // One statement per day: the texts are the run time's formats of the date.
    for (const QVariantList& jour :
         cnx.Query(QStringLiteral("SELECT DISTINCT Date FROM Sortie WHERE Date IS NOT NULL"))) {
        const double date = jour.value(0).toDouble();
        QVariantList valeurs;
        for (const QString& nom : manquantes)
            valeurs << vb::FormatDate(date, nom == QLatin1String("Dat1") ? QStringLiteral("yyyymmdd")
                                                                         : QStringLiteral("yyyymm"));
        valeurs << jour.value(0);
        lignes += cnx.Execute(sql, valeurs);
    }
    return QStringLiteral("The exits' day and month texts added: %1 exits.").arg(lignes);
}

// Older files' pairings had no owner: the column added, the rows given the
// owner the settings name, and the pairing's key made with the owner. (A file
// without the table gets it whole as its family opens.)
QString ProprietairesDesAccords(adodb::Connection& cnx, const ContexteMiseAJour& ctx, QStringList&)
{
    adodb::Catalog cat = CatalogueDe(cnx);
    if (!cat.HasTable(QStringLiteral("CruMet")) ||
        cat.ColumnType(QStringLiteral("CruMet"), QStringLiteral("Cli_Id")) != 0)
        return {};
    adodb::ColumnSpec cli;
    cli.name = QStringLiteral("Cli_Id");
    cli.type = adodb::adInteger;
    cli.nullable = true;
    cat.AppendColumn(QStringLiteral("CruMet"), cli);
    const long long n = cnx.Execute(QStringLiteral("UPDATE CruMet SET Cli_Id = ?"), {ctx.proprietaire});
    for (const db::IndexDef& i : db::tableDef(QStringLiteral("CruMet"))->indexes) {
        if (!i.columns.contains(QStringLiteral("Cli_Id")))
            continue;
        cnx.Execute(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(i.name));
        adodb::IndexSpec index;
        index.name = i.name;
        index.columns = i.columns;
        index.unique = true;
        index.primaryKey = false;
        cat.AppendIndex(QStringLiteral("CruMet"), index);
    }
    return QStringLiteral("The owner of the pairings added: %1 pairings given to the owner %2.")
        .arg(n)
        .arg(ctx.proprietaire);
}

QString VinsAEffacer(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    adodb::Catalog cat = CatalogueDe(cnx);
    if (cat.ColumnType(QStringLiteral("Cru"), QStringLiteral("Eff_Chk")) != 0)
        return {};
    adodb::ColumnSpec colonne;
    colonne.name = QStringLiteral("Eff_Chk");
    colonne.type = adodb::adBoolean;
    cat.AppendColumn(QStringLiteral("Cru"), colonne);
    return QStringLiteral("The wines' mark Eff_Chk added.");
}

// Older files kept a label's picture as the path of its file: the pictures
// are stored in the cellar. A path whose file is gone is told, and kept in
// the record.
QString ImagesDesEtiquettes(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList& avis)
{
    adodb::Catalog cat = CatalogueDe(cnx);
    const int type = cat.ColumnType(QStringLiteral("Etiquet"), QStringLiteral("EtiImg"));
    if (type == 0 || type == adodb::adLongVarBinary)
        return {};
    struct Etiquette {
        qint64 id;
        QString chemin, vin;
    };
    std::vector<Etiquette> etiquettes;
    cnx.Each(QStringLiteral("SELECT e.Eti_Id, e.EtiImg, c.CruLib, m.MilLib FROM Etiquet e "
                            "LEFT JOIN Cru c ON c.Cru_Id = e.Cru_Id LEFT JOIN Mill m ON m.Mil_Id = e.Mil_Id "
                            "ORDER BY e.Eti_Id"),
             {}, [&](const adodb::Row& r) {
                 QString vin = r.Value(2).toString().trimmed() + u' ' + r.Value(3).toString().trimmed();
                 RestoreApos(vin);
                 etiquettes.push_back({r.Value(0).toLongLong(), r.Value(1).toString().trimmed(), vin.simplified()});
             });
    // The picture file of each path, found before anything changes.
    std::vector<std::pair<qint64, QByteArray>> images;
    QStringList perdues;
    for (const Etiquette& e : etiquettes) {
        if (e.chemin.isEmpty())
            continue;
        QString fichier = e.chemin;
        if (!FichierExiste(fichier)) {
            // A picture moved into the program folder under the same name.
            const qsizetype i = std::max(e.chemin.lastIndexOf(u'\\'), e.chemin.lastIndexOf(u'/'));
            fichier = gRepAppli + e.chemin.mid(i + 1);
        }
        QFile f(fichier);
        if (FichierExiste(fichier) && f.open(QIODevice::ReadOnly)) {
            images.emplace_back(e.id, f.readAll());
            continue;
        }
        perdues << QStringLiteral("%1 (%2)").arg(e.vin, e.chemin);
    }
    cat.DropColumn(QStringLiteral("Etiquet"), QStringLiteral("EtiImg"));
    adodb::ColumnSpec image;
    image.name = QStringLiteral("EtiImg");
    image.type = adodb::adLongVarBinary;
    image.nullable = true;
    cat.AppendColumn(QStringLiteral("Etiquet"), image);
    for (const auto& [id, octets] : images)
        cnx.Execute(QStringLiteral("UPDATE Etiquet SET EtiImg = ? WHERE Eti_Id = ?"), {octets, id});
    if (!perdues.isEmpty())
        avis << Lire_Lang(QStringLiteral("Famille0002mes"), {{QStringLiteral("|1"), u'\n' + perdues.join(u'\n')}});
    QString note = QStringLiteral("The labels' pictures stored in the cellar: %1.").arg(images.size());
    if (!perdues.isEmpty())
        note += QStringLiteral(" Paths whose file was gone, dropped: ") + perdues.join(QStringLiteral("; "));
    return note;
}

QString LignesDesCasiers(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    long long n = 0;
    for (const QString& ancienne : LignesAnciennes())
        n += cnx.Execute(QStringLiteral("UPDATE RDt SET Lig = ? WHERE Lig = ?"), {LigneActuelle(ancienne), ancienne});
    return n ? QStringLiteral("Placements in rows past Z given those rows' labels: %1.").arg(n) : QString();
}

// The cells of the racks take one bottle each: placements sharing a cell with
// an earlier one are unplaced (the earliest stays), their list written beside
// the cellar (on disk before the commit) and kept in the record; then the
// unique index is made.
QString UneBouteilleParCase(adodb::Connection& cnx, const ContexteMiseAJour& ctx, QStringList& avis)
{
    const db::TableDef* table = db::tableDef(QStringLiteral("RDt"));
    const auto def = std::find_if(table->indexes.cbegin(), table->indexes.cend(),
                                  [](const db::IndexDef& i) { return i.madeByUpgrade; });
    if (def == table->indexes.cend())
        return {};
    adodb::Catalog cat = CatalogueDe(cnx);
    for (const adodb::IndexSpec& i : cat.Indexes(table->name))
        if (i.name.compare(def->name, Qt::CaseInsensitive) == 0)
            return {};
    std::vector<QVariantList> doubles;
    cnx.Each(QStringLiteral(
                 "SELECT d.RDt_Id, g.Nom, d.Lig, d.Col, a.AppLib, c.CruLib, m.MilLib FROM RDt d "
                 "LEFT JOIN Rng g ON g.Rng_Id = d.Rng_Id LEFT JOIN Solde s ON s.Sol_Id = d.Sol_Id "
                 "LEFT JOIN App a ON a.App_Id = s.App_Id LEFT JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                 "LEFT JOIN Mill m ON m.Mil_Id = s.Mil_Id WHERE EXISTS (SELECT 1 FROM RDt e "
                 "WHERE e.Rng_Id = d.Rng_Id AND e.Lig = d.Lig AND e.Col = d.Col AND e.RDt_Id < d.RDt_Id) "
                 "ORDER BY g.Nom, d.Lig, d.Col, d.RDt_Id"),
             {}, [&](const adodb::Row& r) {
                 QVariantList l;
                 for (int i = 0; i < 7; ++i)
                     l << r.Value(i);
                 doubles.push_back(l);
             });
    QStringList lignes;
    for (const QVariantList& d : doubles) {
        cnx.Execute(QStringLiteral("DELETE FROM RDt WHERE RDt_Id = ?"), {d.value(0)});
        QString vin = d.value(4).toString().trimmed() + u' ' + d.value(5).toString().trimmed();
        if (d.value(6).toString().trimmed() != QLatin1String("."))
            vin += u' ' + d.value(6).toString().trimmed();
        RestoreApos(vin);
        QString casier = d.value(1).toString().trimmed();
        RestoreApos(casier);
        lignes << Lire_Lang(QStringLiteral("MVadu11644mes"), {{QStringLiteral("|1"), casier},
                                                              {QStringLiteral("|2"), d.value(2).toString().trimmed()},
                                                              {QStringLiteral("|3"), d.value(3).toString().trimmed()},
                                                              {QStringLiteral("|4"), vin.simplified()}});
    }
    adodb::IndexSpec index;
    index.name = def->name;
    index.columns = def->columns;
    index.unique = true;
    cat.AppendIndex(table->name, index);
    if (doubles.empty())
        return {};
    // The list on disk before the commit: a crash after it leaves the list with the rows gone.
    QString liste;
    if (!ctx.fichier.isEmpty()) {
        const QFileInfo cave(ctx.fichier);
        const QByteArray contenu = "\xEF\xBB\xBF" +
                                   (Lire_Lang(QStringLiteral("MVadu11642mes")) + QStringLiteral("\r\n") +
                                    lignes.join(QStringLiteral("\r\n")))
                                       .toUtf8() +
                                   "\r\n";
        for (const QString& chemin :
             {cave.absolutePath() + u'/' + cave.completeBaseName() + QStringLiteral("-placements.txt"),
              TempPath() + cave.completeBaseName() + QStringLiteral("-placements.txt")})
            if (EcritFichierEntier(chemin, contenu).isEmpty()) {
                liste = chemin;
                break;
            }
    }
    QString message =
        Lire_Lang(QStringLiteral("MVadu11640mes"), {{QStringLiteral("|1"), QString::number(doubles.size())}});
    message += u'\n' + (liste.isEmpty() ? lignes.join(u'\n')
                                        : Lire_Lang(QStringLiteral("MVadu11646mes"), {{QStringLiteral("|1"), liste}}));
    avis << message;
    return QStringLiteral("Placements sharing a cell with an earlier one, unplaced: ") +
           lignes.join(QStringLiteral("; "));
}

bool ImagesEnChemins(adodb::Connection& cnx)
{
    const int type = CatalogueDe(cnx).ColumnType(QStringLiteral("Etiquet"), QStringLiteral("EtiImg"));
    return type != 0 && type != adodb::adLongVarBinary;
}

bool CasesPartagees(adodb::Connection& cnx)
{
    return cnx
        .Scalar(QStringLiteral("SELECT 1 FROM RDt d WHERE EXISTS (SELECT 1 FROM RDt e WHERE e.Rng_Id = d.Rng_Id "
                               "AND e.Lig = d.Lig AND e.Col = d.Col AND e.RDt_Id < d.RDt_Id) LIMIT 1"))
        .isValid();
}

// The steps each engine makes its own way: a note where the engine made it.
QString AvisDesChangements(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::ChangeNotices) ? QStringLiteral("Every table tells its changes.")
                                                               : QString();
}

QString IndexDOrdre(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::OrderIndexes) ? QStringLiteral("The order indexes made.")
                                                              : QString();
}

QString ComptesVerifies(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::AccountChecks)
               ? QStringLiteral("The accounts' functions check their caller.")
               : QString();
}

QString ComptesGardes(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::AccountsKept)
               ? QStringLiteral("The accounts are made and changed through the server's keeper alone, each "
                                "login's connections limited; each save token is its login's own.")
               : QString();
}

QString MarquesDesChangements(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::ChangeMarks)
               ? QStringLiteral("Each table keeps a mark of its changes; a save no longer waits on the server's "
                                "notices, sent after it.")
               : QString();
}

QString JournalDesChangements(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::ChangeLog)
               ? QStringLiteral("Each table's mark moves with the commit of its change, whoever commits it; "
                                "no notice is sent.")
               : QString();
}

QString LignesChangees(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::ChangedRows)
               ? QStringLiteral("A table's mark moves only for a statement that changed its rows; the log is "
                                "folded by whoever reads it, waiting for nobody; readers of design 12 are refused.")
               : QString();
}

QString LignesImportees(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    return cnx.UpgradeDesign(adodb::DesignStep::ImportedLines)
               ? QStringLiteral("The lines imports store are kept in the cellar, known by their values to every "
                                "user who imports.")
               : QString();
}

// The engine refuses a number out of its range (not finite, a date past
// 31/12/9999): a value already there stays as it was written, its columns
// and count kept in the record, and the reports show the other rows.
QString NombresGardes(adodb::Connection& cnx, const ContexteMiseAJour&, QStringList&)
{
    adodb::Catalog cat = CatalogueDe(cnx);
    QStringList hors;
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable || !cat.HasTable(t.name))
            continue;
        for (const db::ColumnDef& c : t.columns) {
            const QString condition = adodb::OutOfRange(c.name, c.type);
            if (condition.isEmpty() || cat.ColumnType(t.name, c.name) != c.type)
                continue;
            const qint64 n =
                cnx.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(t.name, condition)).toLongLong();
            if (n)
                hors << QStringLiteral("%1.%2 (%3)").arg(t.name, c.name).arg(n);
        }
        cat.GuardNumbers(t.name);
    }
    QString note = QStringLiteral("Numbers are kept finite, and dates from 1 January 100 to 31 December 9999.");
    if (!hors.isEmpty())
        note += QStringLiteral(" Values out of that range kept as they were written: ") +
                hors.join(QStringLiteral(", ")) + u'.';
    return note;
}

// The steps, in order; the last one's version is db::kVersionDesign.
static_assert(db::kVersionDesign == adodb::kDesignVersion, "one design version for both engines");
const std::vector<Etape>& Etapes()
{
    static const std::vector<Etape> e = {
        {1,
         {{"Sortie", "Dat1", EcartDesign::ColonneManquante},
          {"Sortie", "Dat2", EcartDesign::ColonneManquante}},
         nullptr,
         DatesDesSorties},
        {2, {{"CruMet", "Cli_Id", EcartDesign::ColonneManquante}}, nullptr, ProprietairesDesAccords},
        {3, {{"Cru", "Eff_Chk", EcartDesign::ColonneManquante}}, nullptr, VinsAEffacer},
        {4, {{"Etiquet", "EtiImg", EcartDesign::AutreType}}, ImagesEnChemins, ImagesDesEtiquettes},
        {5, {}, nullptr, LignesDesCasiers},
        {6, {{"RDt", "CaseRDt", EcartDesign::IndexManquant}}, CasesPartagees, UneBouteilleParCase},
        {7, {}, nullptr, AvisDesChangements, true},
        {8, {}, nullptr, IndexDOrdre, true},
        {9, {}, nullptr, ComptesVerifies, true},
        {10, {}, nullptr, ComptesGardes, true},
        {11, {}, nullptr, NombresGardes},
        {12, {}, nullptr, MarquesDesChangements, true},
        {13, {}, nullptr, JournalDesChangements, true},
        {14, {}, nullptr, LignesChangees, true},
        {15, {}, nullptr, LignesImportees, true},
    };
    return e;
}

void EcritVersion(adodb::Connection& cnx, int version, const QString& note)
{
    db::NoteVersionDesign(cnx, version);
    cnx.Execute(QStringLiteral("INSERT INTO %1 (version, quand, note) VALUES (?, ?, ?)")
                    .arg(QLatin1String(db::kTableMiseAJour)),
                {version, QDateTime::currentDateTimeUtc().toString(Qt::ISODate), note});
}

// The value of a query, invalid when it fails (a table the cellar lacks).
QVariant SiPresent(adodb::Connection& cnx, const QString& sql)
{
    try {
        return cnx.Scalar(sql);
    } catch (const vb::Error&) {
        return {};
    }
}

}  // namespace

int VersionDesign(adodb::Connection& cnx)
{
    const QVariant v =
        SiPresent(cnx, QStringLiteral("SELECT max(version) FROM %1").arg(QLatin1String(db::kTableVersion)));
    if (!v.isValid())
        return 0;
    return cnx.DesignVersion(v.toInt());
}

bool EcartPermis(int version, const QString& table, const QString& colonne, EcartDesign ecart)
{
    for (const Etape& e : Etapes()) {
        if (e.version <= version)
            continue;
        for (const EcartEtape& x : e.ecarts)
            if (x.ecart == ecart && table.compare(QLatin1String(x.table), Qt::CaseInsensitive) == 0 &&
                colonne.compare(QLatin1String(x.colonne), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

void EnTransaction(adodb::Connection& cnx, const std::function<void()>& work)
{
    cnx.BeginTrans();
    try {
        work();
        cnx.CommitTrans();
    } catch (...) {
        try {
            cnx.RollbackTrans();
        } catch (...) {
        }
        throw;
    }
}

ResultatMiseAJour MetAJourDesign(adodb::Connection& cnx, int depuis, const ContexteMiseAJour& contexte)
{
    ResultatMiseAJour r;
    const bool fichier = cnx.Has(adodb::Feature::LocalFile);
    // A file one of whose steps takes something away is copied before any step:
    // a copy that cannot be made leaves it as it was.
    bool copie = false;
    for (const Etape& e : Etapes())
        copie = copie || (fichier && e.version > depuis && e.retire && e.retire(cnx));
    if (copie && (!contexte.copieSecurite || !contexte.copieSecurite())) {
        r.fait = false;
        r.cle = QStringLiteral("MVadu19683mes");
        return r;
    }
    // A server's steps go in one transaction: its design is recorded only
    // whole, so that a release of an earlier design never finds the version it
    // knows over another design's work. A file's, one by one.
    QList<int> faites;
    const auto etape = [&](const Etape& e) {
        const QString note = e.applique(cnx, contexte, r.avis);
        EcritVersion(cnx, e.version, note);
        faites << e.version;
        if (gAutourEtape)
            gAutourEtape(e.version, false);
    };
    const auto apres = [&] {
        if (gAutourEtape)
            for (const int v : std::exchange(faites, {}))
                gAutourEtape(v, true);
    };
    if (!fichier) {
        EnTransaction(cnx, [&] {
            for (const Etape& e : Etapes())
                if (e.version > depuis)
                    etape(e);
        });
        apres();
        return r;
    }
    for (const Etape& e : Etapes()) {
        if (e.version <= depuis || e.serveurSeul)
            continue;
        EnTransaction(cnx, [&] { etape(e); });
        apres();
    }
    return r;
}

QList<int> EtapesDesFichiers()
{
    QList<int> v;
    for (const Etape& e : Etapes())
        if (!e.serveurSeul)
            v << e.version;
    return v;
}
