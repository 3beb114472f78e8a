// The check of a cellar's design and pages before its tables are read.
#include "db/cellar/Ouverture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>
#include <optional>

#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/access/TypMet.h"
#include "db/cellar/EtapesOuverture.h"
#include "db/cellar/Upgrade.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"

using namespace ouverture;

namespace {

bool EstNombre(adodb::DataType t)
{
    switch (t) {
    case adodb::adInteger:
    case adodb::adSmallInt:
    case adodb::adUnsignedTinyInt:
    case adodb::adSingle:
    case adodb::adDouble:
    case adodb::adCurrency:
    case adodb::adDate:
    case adodb::adBoolean:
        return true;
    default:
        return false;
    }
}

// Removes the triggers after the safety copy beside the file; false, the
// failure reported, when either cannot be done.
bool RetireDeclencheurs(const QString& chemin, const QStringList& declencheurs)
{
    if (!DB_Backup(chemin, false))
        return false;
    try {
        adodb::Connection cnx;
        cnx.Open(chemin);
        cnx.BeginTrans();
        for (const QString& d : declencheurs)
            cnx.Execute(QStringLiteral("DROP TRIGGER IF EXISTS main.") + Ident(d));
        cnx.CommitTrans();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Ouvrir_Base"), chemin, QString(),
                       QStringLiteral("TrtErr"), 0, QStringLiteral("Triggers"));
        return false;
    }
    return true;
}

// Sets each numbering back to go on from its table's largest id, after the
// safety copy beside the file; false, the failure reported, when either
// cannot be done.
bool RenumeroteCave(const QString& chemin, const std::vector<ControleCave::Numerotation>& numerotations)
{
    if (!DB_Backup(chemin, false))
        return false;
    std::vector<std::pair<QString, qint64>> compteurs;
    for (const ControleCave::Numerotation& n : numerotations)
        compteurs.emplace_back(n.table, n.reprise);
    try {
        adodb::SetNumbering(chemin, compteurs);
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Ouvrir_Base"), chemin, QString(),
                       QStringLiteral("TrtErr"), 0, QStringLiteral("Numbering"));
        return false;
    }
    return true;
}

// Makes the program's missing indexes again; the sentence of the first that
// cannot be made (duplicate rows), nothing made then.
QString RefaitIndex(const QString& chemin, const std::vector<ControleCave::Index>& index)
{
    adodb::Connection cnx;
    cnx.Open(chemin);
    adodb::Catalog cat;
    cat.SetActiveConnection(&cnx);
    cnx.BeginTrans();
    for (const ControleCave::Index& i : index) {
        adodb::IndexSpec def;
        def.name = i.nom;
        def.columns = i.colonnes;
        def.unique = i.unique;
        def.primaryKey = i.primaire;
        try {
            cat.AppendIndex(i.table, def);
        } catch (const vb::Error& e) {
            cnx.RollbackTrans();
            return TexteCave("0984mes", i.nom, e.description);
        }
    }
    cnx.CommitTrans();
    return {};
}

QString Empreinte(const QString& chemin)
{
    return EmpreinteCave(chemin);
}

// Shows how far the check of a cellar went once it has run half a second,
// and stops it when the program ends.
class ProgressionControle {
public:
    // The text is read first: nothing of the language file is asked while the check runs.
    explicit ProgressionControle(const QString& chemin)
        : m_texte(TexteCave("9609mes", QDir::toNativeSeparators(chemin))),
          m_titre(TitreFenetreCave(TexteCave("9609tit", {}), LibelleCave(chemin)))
    {
        m_chrono.start();
    }
    ~ProgressionControle() { delete m_fenetre; }
    ProgressionControle(const ProgressionControle&) = delete;
    ProgressionControle& operator=(const ProgressionControle&) = delete;

    bool operator()(double part)
    {
        if (ui::EndRequested())
            return false;
        const qint64 t = m_chrono.elapsed();
        if (t < 500 || t - m_dernier < 50)
            return true;
        m_dernier = t;
        if (!m_fenetre) {
            m_fenetre = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            m_fenetre->setAttribute(Qt::WA_ShowWithoutActivating);
            m_fenetre->setWindowTitle(m_titre);
            auto* disposition = new QVBoxLayout(m_fenetre);
            auto* texte = new QLabel(m_texte, m_fenetre);
            texte->setTextFormat(Qt::PlainText);
            disposition->addWidget(texte);
            m_barre = new QProgressBar(m_fenetre);
            m_barre->setRange(0, 100);
            m_barre->setMinimumWidth(360);
            disposition->addWidget(m_barre);
            m_fenetre->show();
        }
        m_barre->setValue(int(part * 100));
        // The window drawn and the end of the session heard; the user's input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !ui::EndRequested();
    }

private:
    QString m_texte;
    QString m_titre;
    QElapsedTimer m_chrono;
    qint64 m_dernier = 0;
    QWidget* m_fenetre = nullptr;
    QProgressBar* m_barre = nullptr;
};

// A reading the inspector stopped is unfinished (r says whether the user asked
// it); a file another program holds goes to the caller as it came. False for
// any other failure. Called from the handler of e.
template <class Resultat>
bool Interrompue(const adodb::FileInspector& f, const vb::Error& e, Resultat& r)
{
    if (f.StoppedBy() != adodb::FileInspector::Stop::None) {
        r.verdict = ControleCave::Verdict::Inachevee;
        r.arretDemande = f.StoppedBy() == adodb::FileInspector::Stop::Asked;
        return true;
    }
    if (EstCaveOccupee(e))
        throw;
    return false;
}

}  // namespace

QString EmpreinteCave(const QString& chemin)
{
    const QFileInfo fi(chemin);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray entete = f.read(100);
    if (entete.size() < 100)
        return {};
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(fi.canonicalFilePath())
        .arg(fi.size())
        .arg(fi.lastModified().toMSecsSinceEpoch())
        .arg(QString::fromLatin1(entete.mid(24, 4).toHex()), QString::fromLatin1(entete.mid(92, 4).toHex()));
}

namespace ouverture {

// The check of a cellar before its tables are read, with the user's answer for
// foreign triggers; false with the key and details of the message to show (no
// key: the user was told already, or nothing is to be told). A cellar
// unchanged since it was read whole gets the number columns of its tables in
// differe: its pages are read after its opening.
bool CaveDeConfiance(const QString& chemin, QString& cle, QString& detail, QString& troisieme,
                     std::optional<std::vector<ControleCave::Nombres>>& differe)
{
    ControleCave c;
    const QString empreinte = Empreinte(chemin);
    bool complet = empreinte.isEmpty() || settings::Get(kCaveLue) != empreinte;
    ProgressionControle progression(chemin);
    const auto suivi = [&progression](double part) { return progression(part); };
    try {
        c = ControleLaCave(chemin, complet, suivi);
        // Something is to be added, repaired or brought up to date: nothing is
        // written before the pages are read.
        if (!complet && c.verdict == ControleCave::Verdict::Saine &&
            (c.incomplet || !c.indexManquants.empty() || !c.declencheurs.isEmpty() ||
             !c.numerotations.empty() || c.version < db::kVersionDesignFichier)) {
            complet = true;
            c = ControleLaCave(chemin, true, suivi);
        }
    } catch (const vb::Error& e) {
        // Another program writing the file meanwhile is no damage: said as such by the caller.
        if (EstCaveOccupee(e))
            throw;
        c.verdict = ControleCave::Verdict::Endommagee;
        c.detail = TexteCave("0982mes", e.description);
    }
    cle.clear();
    detail = c.detail;
    switch (c.verdict) {
    case ControleCave::Verdict::Saine:
        break;
    case ControleCave::Verdict::Etrangere:
        cle = QStringLiteral("MVadu10970mes");
        return false;
    case ControleCave::Verdict::Regles:
        cle = QStringLiteral("MVadu19607mes");
        return false;
    case ControleCave::Verdict::Endommagee:
        cle = QStringLiteral("MVadu10968mes");
        return false;
    case ControleCave::Verdict::Inachevee:
        // Stopped by the end of the program: nothing to tell; else never called damage.
        if (!c.arretDemande)
            cle = QStringLiteral("MVadu19608mes");
        return false;
    }
    // A design of a newer program is never called damage; an older one is
    // brought up to date as the tables open, which a file read only forbids.
    if (c.version > db::kVersionDesign) {
        cle = QStringLiteral("MVadu19680mes");
        detail = chemin;
        troisieme = QString::number(c.version);
        return false;
    }
    const bool lectureSeule = EnLectureSeule(chemin);
    if (c.version < db::kVersionDesignFichier && lectureSeule) {
        cle = QStringLiteral("MVadu19684mes");
        return false;
    }
    // A numbering another program took past the program's ids: set back with
    // the user's consent, after a copy, or the cellar refused when it cannot
    // be. Read only (or a backup looked at), it opens as it is: nothing is added.
    if (!c.numerotations.empty() && !lectureSeule && EstFichierDonnees(chemin)) {
        QStringList tables;
        for (const ControleCave::Numerotation& n : c.numerotations) {
            if (n.reprise >= adodb::kLargestId) {
                cle = QStringLiteral("MVadu19671mes");
                detail = n.table;
                troisieme = QString::number(n.reprise);
                return false;
            }
            tables << QStringLiteral("%1 (%2)").arg(n.table).arg(n.atteint);
        }
        const int reponse = Question(Lire_Lang(QStringLiteral("MVadu19670mes"),
                                               {{QStringLiteral("|1"), chemin},
                                                {QStringLiteral("|2"), tables.join(QStringLiteral(", "))},
                                                {QStringLiteral("|3"), chemin + QStringLiteral(".bak")}}));
        if (reponse != ui::vbYes || !RenumeroteCave(chemin, c.numerotations))
            return false;
    }
    if (!c.declencheurs.isEmpty()) {
        if (lectureSeule) {
            cle = QStringLiteral("MVadu10970mes");
            detail = c.declencheurs.join(QStringLiteral(", "));
            return false;
        }
        const int reponse =
            Question(Lire_Lang(QStringLiteral("MVadu10972mes"),
                               {{QStringLiteral("|1"), chemin},
                                {QStringLiteral("|2"), c.declencheurs.join(QStringLiteral(", "))},
                                {QStringLiteral("|3"), chemin + QStringLiteral(".bak")}}));
        if (reponse != ui::vbYes || !RetireDeclencheurs(chemin, c.declencheurs))
            return false;
    }
    if (!c.indexManquants.empty() && !lectureSeule) {
        detail = RefaitIndex(chemin, c.indexManquants);
        if (!detail.isEmpty()) {
            cle = QStringLiteral("MVadu10968mes");
            return false;
        }
    }
    // Read whole and found sound as it stands: not read whole again while it stays so.
    if (complet && c.declencheurs.isEmpty() && c.indexManquants.empty() && c.numerotations.empty() &&
        c.version == db::kVersionDesignFichier && !empreinte.isEmpty())
        settings::Save(kCaveLue, empreinte);
    if (!complet)
        differe = c.nombres;
    return true;
}

// Reads every page of a cellar: its structure, then its number columns. No
// text of the language file is read here: it runs on a thread of its own too.
ConstatPages LitPages(adodb::FileInspector& f, const std::vector<ControleCave::Nombres>& nombres)
{
    ConstatPages r;
    auto constat = [&r](ControleCave::Verdict v, const char* cle, const QString& un = {},
                        const QString& deux = {}) {
        r.verdict = v;
        r.cle = cle;
        r.un = un;
        r.deux = deux;
        return r;
    };
    try {
        const QString structure = f.CheckStructure();
        if (!structure.isEmpty())
            return constat(ControleCave::Verdict::Endommagee, "0982mes", structure);
        // A number column holding a text or nothing would be read as 0 and written over.
        for (const ControleCave::Nombres& n : nombres) {
            const QVariantList l = f.FirstNotNumber(n.table, n.colonnes);
            if (l.isEmpty())
                continue;
            for (int i = 0; i < n.colonnes.size(); ++i) {
                const QString type = l.value(i + 1).toString();
                if (type != QLatin1String("integer") && type != QLatin1String("real"))
                    return constat(ControleCave::Verdict::Endommagee, "0980mes",
                                   n.table + u'.' + n.colonnes[i], l.value(0).toString());
            }
        }
    } catch (const vb::Error& e) {
        // Stopped (the end of the program, or more work than a sound file of
        // this size takes), or pages that cannot be read.
        if (Interrompue(f, e, r))
            return r;
        return constat(ControleCave::Verdict::Endommagee, "0982mes", e.description);
    }
    return r;
}

}  // namespace ouverture

QString TexteConstat(const ConstatPages& c)
{
    return c.cle ? TexteCave(c.cle, c.un, c.deux) : QString();
}

ControleCave ControleLaCave(const QString& chemin, bool complet,
                            const std::function<bool(double)>& progression)
{
    ControleCave r;
    adodb::FileInspector f(chemin);
    f.SetProgress(progression);
    auto endommagee = [&r](const QString& detail) {
        r.verdict = ControleCave::Verdict::Endommagee;
        r.detail = detail;
        return r;
    };
    try {
        // Names of the file, any letter case, as the engine resolves them.
        QHash<QString, std::pair<QString, QString>> objets;  // lower name -> type, stored name
        QStringList vues;
        for (const adodb::FileInspector::Object& o : f.Objects()) {
            const QString& type = o.type;
            const QString& nom = o.name;
            objets.insert(nom.toLower(), {type, nom});
            if (type == QLatin1String("view"))
                vues << nom;
            else if (type == QLatin1String("trigger") && !f.IsNumberGuard(nom))
                r.declencheurs << nom;
        }
        if (!vues.isEmpty()) {
            r.verdict = ControleCave::Verdict::Etrangere;
            r.detail = vues.join(QStringLiteral(", "));
            return r;
        }
        const bool meta =
            objets.value(QString::fromLatin1(adodb::kMetaTable).toLower()).first == QLatin1String("table");
        // The design's version, when the file keeps one.
        if (objets.value(QString::fromLatin1(db::kTableVersion)).first == QLatin1String("table")) {
            const auto v = f.Query(QStringLiteral("SELECT max(version) FROM %1")
                                       .arg(Ident(QString::fromLatin1(db::kTableVersion))));
            r.version = v.empty() ? 0 : v.front().value(0).toInt();
        }
        if (r.version > db::kVersionDesign)
            return r;
        std::vector<adodb::ForeignKeySpec> cles;
        for (const db::KeyDef& k : db::keyDefs())
            cles.push_back(k.catalogue());
        // A table whose next row would be numbered past the program's ids.
        auto numerotation = [&](const QString& table) {
            const adodb::FileInspector::Numbering n = f.NumberingOf(table);
            if (const qint64 atteint = std::max(n.counter, n.largest); atteint >= adodb::kLargestId)
                r.numerotations.push_back({table, atteint, n.largest});
        };
        for (const db::TableDef& t : db::tableDefs()) {
            if (t.frontTable)
                continue;
            const auto objet = objets.constFind(t.name.toLower());
            // A missing table is made or reported as the tables open (its numbering kept by the file).
            if (objet == objets.cend()) {
                r.incomplet = true;
                numerotation(t.name);
                continue;
            }
            if (objet->first != QLatin1String("table"))
                return endommagee(TexteCave("0974mes", t.name));
            const std::vector<adodb::FileInspector::Column> colonnes = f.Columns(objet->second);
            ControleCave::Nombres n{objet->second, {}};
            QStringList manquantes;  // columns of the design an older one lacks
            for (const db::ColumnDef& c : t.columns) {
                const adodb::FileInspector::Column* trouvee = nullptr;
                for (const adodb::FileInspector::Column& col : colonnes)
                    if (col.name.compare(c.name, Qt::CaseInsensitive) == 0)
                        trouvee = &col;
                const QString nom = t.name + u'.' + c.name;
                if (!trouvee) {
                    if (EcartPermis(r.version, t.name, c.name, EcartDesign::ColonneManquante)) {
                        manquantes << c.name;
                        continue;
                    }
                    return endommagee(TexteCave("0976mes", nom));
                }
                adodb::ColumnSpec lue;
                const QString declaree = trouvee->declared;
                adodb::TypeOfDeclared(declaree, lue);
                const bool largeur = c.type == adodb::adVarWChar && lue.size < c.size;
                // The row id is the table's own: the recordsets find rows by it.
                const bool ligne = c.autoIncrement && trouvee->keyPlace != 1;
                if ((lue.type != c.type || largeur || ligne) &&
                    !EcartPermis(r.version, t.name, c.name, EcartDesign::AutreType))
                    return endommagee(TexteCave("0978mes", nom, declaree));
                if (lue.type != c.type)
                    continue;  // converted by its step
                if (EstNombre(c.type))
                    n.colonnes << trouvee->name;
            }
            for (const adodb::FileInspector::Column& col : colonnes) {
                // A column the program does not write must take a value by itself.
                if (t.columnIndex(col.name) < 0 && col.notNull && col.defaultValue.isNull() && col.keyPlace == 0)
                    return endommagee(TexteCave("0986mes", t.name + u'.' + col.name));
            }
            // Rules, keys and indexes of another program refuse or change what a save writes.
            // An older design lacks the columns a step adds, in its indexes too.
            adodb::TableSpec forme = t.catalogue();
            for (const QString& c : std::as_const(manquantes)) {
                std::erase_if(forme.columns, [&c](const adodb::ColumnSpec& s) { return s.name == c; });
                for (adodb::IndexSpec& i : forme.indexes)
                    i.columns.removeAll(c);
            }
            if (const QString regle = f.ForeignDesign(forme, cles); !regle.isEmpty()) {
                r.verdict = ControleCave::Verdict::Regles;
                r.detail = regle;
                return r;
            }
            numerotation(objet->second);
            if (!n.colonnes.isEmpty())
                r.nombres.push_back(std::move(n));

            auto ajouteIndex = [&](const QString& nom, const QStringList& cols, bool unique, bool primaire) {
                if (objets.contains(nom.toLower()))
                    return;
                bool pkConnu = false;
                if (primaire && meta)
                    pkConnu = !f.Query(QStringLiteral("SELECT 1 FROM %1 WHERE Kind = 'PK' AND TableName = ? "
                                                      "COLLATE NOCASE")
                                           .arg(Ident(QString::fromLatin1(adodb::kMetaTable))),
                                       {t.name})
                                   .empty();
                r.indexManquants.push_back({objet->second, nom, cols, unique, primaire && !pkConnu});
            };
            for (const db::IndexDef& i : t.indexes)
                if (!EcartPermis(r.version, t.name, i.name, EcartDesign::IndexManquant))
                    ajouteIndex(i.name, i.columns, true, i.primaryKey);
            // A key's own index, made with it when no index of the table leads with its column.
            for (const db::KeyDef& k : db::keyDefs()) {
                if (k.table != t.name)
                    continue;
                bool menee = false;
                for (const db::IndexDef& i : t.indexes)
                    menee = menee || i.columns.value(0).compare(k.column, Qt::CaseInsensitive) == 0;
                if (!menee)
                    ajouteIndex(k.name, {k.column}, false, false);
            }
        }
        // Set back, it goes on past the ids in use and those other tables name
        // (rows they kept of a row since removed): none is given twice.
        for (ControleCave::Numerotation& n : r.numerotations)
            for (const db::ReferenceDef& ref : db::referencesTo(n.table)) {
                const auto objet = objets.constFind(ref.table.toLower());
                if (objet == objets.cend() || objet->first != QLatin1String("table"))
                    continue;
                for (const adodb::FileInspector::Column& col : f.Columns(objet->second))
                    if (col.name.compare(ref.column, Qt::CaseInsensitive) == 0) {
                        const auto v = f.Query(
                            QStringLiteral("SELECT ifnull(max(%1), 0) FROM %2 WHERE %1 BETWEEN 0 AND ?")
                                .arg(Ident(col.name), Ident(objet->second)),
                            {adodb::kLargestId});
                        n.reprise = std::max(n.reprise, v.front().value(0).toLongLong());
                    }
            }
    } catch (const vb::Error& e) {
        // A file whose schema cannot be read, or too much work to read it.
        if (Interrompue(f, e, r))
            return r;
        return endommagee(TexteCave("0982mes", e.description));
    }
    if (!complet)
        return r;
    const ConstatPages pages = LitPages(f, r.nombres);
    r.verdict = pages.verdict;
    r.arretDemande = pages.arretDemande;
    r.detail = TexteConstat(pages);
    return r;
}
