#include "db/cellar/Copie.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include "base/Langue.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/CellarCopy.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Login.h"
#include "platform/vb/SafeFile.h"
#include "platform/vb/Vb.h"

namespace {

using Issue = ResultatCopie::Issue;
using ParLigne = std::function<void(const QVariantList&)>;
// Each table, and the number its new rows must come past: where the source's
// numbering stands, and the largest id any table names.
using Numerotations = std::vector<std::pair<QString, qint64>>;

// Why a copy stops before it writes anything.
struct Refus {
    Issue issue;
    QString detail;
};

// Progress told every this many rows.
constexpr qint64 kPas = 5000;

QString Cite(const QString& nom)
{
    return u'"' + QString(nom).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The tables of a cellar, each after those its keys point at: a row is
// written after the rows it refers to.
std::vector<const db::TableDef*> TablesDansLOrdre()
{
    std::vector<const db::TableDef*> reste;
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            reste.push_back(&t);
    std::vector<const db::TableDef*> ordre;
    while (!reste.empty()) {
        const auto pret = [&](const db::TableDef* t) {
            for (const db::KeyDef& k : db::keyDefs()) {
                if (k.table.compare(t->name, Qt::CaseInsensitive) != 0 ||
                    k.relatedTable.compare(t->name, Qt::CaseInsensitive) == 0)
                    continue;
                for (const db::TableDef* r : reste)
                    if (r->name.compare(k.relatedTable, Qt::CaseInsensitive) == 0)
                        return false;
            }
            return true;
        };
        auto it = std::find_if(reste.begin(), reste.end(), pret);
        if (it == reste.end())
            it = reste.begin();  // keys in a ring: the engine says which row it refuses
        ordre.push_back(*it);
        reste.erase(it);
    }
    return ordre;
}

QStringList Colonnes(const db::TableDef& t)
{
    QStringList l;
    for (const db::ColumnDef& c : t.columns)
        l << c.name;
    return l;
}

// The columns of a table that hold row ids, by their place: its own, and
// those naming another table's rows, keyed or not (db::referencesTo); with
// the place in `tables` of the table each numbers.
std::vector<std::pair<int, int>> ColonnesDIds(const db::TableDef& t,
                                              const std::vector<const db::TableDef*>& tables)
{
    std::vector<std::pair<int, int>> l;
    for (int k = 0; k < int(tables.size()); ++k) {
        if (tables[k] == &t) {
            l.emplace_back(t.columnIndex(t.idColumn()), k);
            continue;
        }
        for (const db::ReferenceDef& r : db::referencesTo(tables[k]->name))
            if (r.table.compare(t.name, Qt::CaseInsensitive) == 0)
                if (const int i = t.columnIndex(r.column); i >= 0)
                    l.emplace_back(i, k);
    }
    return l;
}

// An id a row names, kept when past `atteint`: a whole number up to the
// program's largest (what lies past names no row).
void NoteId(qint64& atteint, const QVariant& v)
{
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    if (ok && id > atteint && id <= adodb::kLargestId)
        atteint = id;
}

// The program's tables, in the order a copy goes through them.
QStringList NomsDesTables()
{
    QStringList l;
    for (const db::TableDef* t : TablesDansLOrdre())
        l << t->name;
    return l;
}

// A refusal of the engine's for a copy, on the side a refused right belongs to.
Refus RefusDe(const adodb::CopyRefusal& r, Issue refusee)
{
    using Kind = adodb::CopyRefusal::Kind;
    switch (r.kind) {
    case Kind::Absent:
        return {Issue::SourceAbsente, r.detail};
    case Kind::NotACellar:
        return {Issue::PasUneCave, r.detail};
    case Kind::Exists:
        return {Issue::CibleExiste, r.detail};
    case Kind::AccountsTaken:
        return {Issue::ComptesPris, r.detail};
    case Kind::InUse:
        return {Issue::EnUsage, r.detail};
    case Kind::HeldBy:
        return {Issue::TenuePar, r.detail};
    case Kind::OthersIn:
        return {Issue::AutresConnectes, r.detail};
    case Kind::NotAlone:
        return {Issue::ProprietaireNonSeul, r.detail};
    case Kind::Unreachable:
        return {Issue::Connexion, r.detail};
    case Kind::Denied:
        return {refusee, r.detail};
    case Kind::Unprepared:
        // Its owner may prepare it himself when he may create roles.
        return {r.detail.isEmpty() ? Issue::ServeurAPreparer : Issue::ProprietaireAPreparer, {}};
    case Kind::Failed:
        break;
    }
    return {Issue::Echec, r.detail};
}

class Source {
public:
    virtual ~Source() = default;
    // Checks the cellar and holds it; raises Refus.
    virtual void Ouvre() = 0;
    // The version of its design, once open: this program's, or an older
    // server cellar's (the same tables' columns).
    int Version() const { return m_version; }
    // Every row of a table, in the order of its ids.
    virtual void Lignes(const db::TableDef& t, const ParLigne& ligne) = 0;
    // The last id the table's numbering gave (0 when none, or when it may not be read).
    virtual qint64 Numerotation(const db::TableDef& t) = 0;
    // The keys of the lines imports stored, and their counts.
    virtual void LignesImportees(const ParLigne& ligne) = 0;

protected:
    int m_version = db::kVersionDesign;
};

class Cible {
public:
    virtual ~Cible() = default;
    // Checks the target and makes the empty cellar; raises Refus.
    virtual void Ouvre() = 0;
    virtual void Debut(const db::TableDef& t) = 0;
    virtual void Ligne(const QVariantList& valeurs) = 0;
    virtual void Fin() = 0;
    virtual void LignesImportees(const std::vector<QVariantList>& lignes) = 0;
    // Makes the copy whole, at the source's design version, each table's new
    // rows numbered past the number given, and gives it its place; raises
    // Refus when the place was taken meanwhile.
    virtual void Termine(int version, const Numerotations& numerotations) = 0;
};

class SourceFichier : public Source {
public:
    SourceFichier(const QString& chemin, bool ouverteIci) : m_chemin(chemin), m_ouverteIci(ouverteIci) {}
    ~SourceFichier() override
    {
        try {
            if (m_cnx.InTransaction())
                m_cnx.RollbackTrans();
        } catch (...) {
        }
        m_cnx.Close();
        if (m_tenu)
            adodb::ReleaseExclusive(m_chemin);
    }

    void Ouvre() override
    {
        if (!QFileInfo(m_chemin).isFile())
            throw Refus{Issue::SourceAbsente, {}};
        if (m_ouverteIci) {
            // Checked when the program opened it. Read in one transaction: as
            // of one moment, others' saves waiting meanwhile.
            m_cnx.Open(m_chemin);
            m_cnx.BeginTrans();
            return;
        }
        // Nobody writes it while it moves: what they wrote would stay behind.
        m_tenu = adodb::AcquireExclusive(m_chemin);
        if (!m_tenu)
            throw Refus{Issue::EnUsage, {}};
        switch (adodb::ModeOfFile(m_chemin)) {
        case adodb::FileMode::NotDatabase:
        case adodb::FileMode::Damaged:
            throw Refus{Issue::PasUneCave, {}};
        case adodb::FileMode::WriteAhead:
            throw Refus{Issue::AOuvrirDabord, {}};
        case adodb::FileMode::Rollback:
            break;
        }
        if (adodb::HasInterruptedSave(m_chemin)) {
            QString pourquoi;
            if (adodb::RecoverInterruptedSave(m_chemin, &pourquoi) != adodb::Recovery::Undone)
                throw Refus{Issue::AOuvrirDabord, pourquoi};
        }
        if (!EstUneCave(m_chemin))
            throw Refus{Issue::PasUneCave, {}};
        const ControleCave c = ControleLaCave(m_chemin);
        if (c.verdict != ControleCave::Verdict::Saine)
            throw Refus{Issue::PasUneCave, c.detail};
        if (!c.declencheurs.isEmpty())
            throw Refus{Issue::PasUneCave, c.declencheurs.join(QStringLiteral(", "))};
        if (c.version > db::kVersionDesign)
            throw Refus{Issue::PasUneCave, QStringLiteral("its design is at version %1, this program's at %2")
                                               .arg(c.version)
                                               .arg(db::kVersionDesign)};
        // An older design is brought up to date by the program's opening, and
        // a numbering past the program's ids set back there.
        if (c.incomplet || !c.indexManquants.empty() || c.version < db::kVersionDesignFichier ||
            !c.numerotations.empty())
            throw Refus{Issue::AOuvrirDabord, {}};
        m_cnx.Open(m_chemin);
    }

    void Lignes(const db::TableDef& t, const ParLigne& ligne) override
    {
        QStringList cols;
        for (const QString& c : Colonnes(t))
            cols << Cite(c);
        const int n = int(cols.size());
        QVariantList valeurs;
        valeurs.reserve(n);
        m_cnx.Each(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(cols.join(u','), Cite(t.name), Cite(t.idColumn())),
                   {}, [&](const adodb::Row& r) {
                       valeurs.clear();
                       for (int i = 0; i < n; ++i)
                           valeurs << r.Value(i);
                       ligne(valeurs);
                   });
    }

    qint64 Numerotation(const db::TableDef& t) override { return m_cnx.Numbering(t.name).value_or(0); }

    void LignesImportees(const ParLigne& ligne) override
    {
        if (const QString table = db::TableLignesImportees(m_cnx); !table.isEmpty())
            for (const QVariantList& r : m_cnx.Query(
                     QStringLiteral("SELECT cle, max(1, min(nombre, 2147483647)), liste FROM %1").arg(table)))
                ligne(r);
    }

private:
    QString m_chemin;
    bool m_ouverteIci;
    bool m_tenu = false;
    adodb::Connection m_cnx;
};

class SourceServeur : public Source {
public:
    explicit SourceServeur(const QString& adresse) : m_cave(adresse) {}

    void Ouvre() override
    {
        try {
            m_version = m_cave.Open();
        } catch (const adodb::CopyRefusal& r) {
            throw RefusDe(r, Issue::LectureRefusee);
        }
    }

    void Lignes(const db::TableDef& t, const ParLigne& ligne) override
    {
        m_cave.Rows(t.name, Colonnes(t), t.idColumn(), ligne);
    }

    // A login that may not read it: the ids in the rows alone.
    qint64 Numerotation(const db::TableDef& t) override { return m_cave.Numbering(t.name).value_or(0); }
    void LignesImportees(const ParLigne& ligne) override { m_cave.ImportedLines(ligne); }

private:
    adodb::CellarReader m_cave;
};

// The file's name is taken once the copy is complete, only when it is still free.
int PrendLaPlace(const QString& temp, const QString& cible)
{
    const QByteArray de = QFile::encodeName(temp);
    const QByteArray vers = QFile::encodeName(cible);
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, vers.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a link fails on a name taken.
    if (::link(de.constData(), vers.constData()) != 0)
        return errno;
    ::unlink(de.constData());
    return 0;
}

void SyncDossier(const QString& fichier)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(fichier).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

class CibleFichier : public Cible {
public:
    CibleFichier(const QString& chemin, bool remplace) : m_chemin(chemin), m_remplace(remplace) {}
    ~CibleFichier() override
    {
        m_instruction.clear();
        try {
            if (m_cnx.InTransaction())
                m_cnx.RollbackTrans();
        } catch (...) {
        }
        m_cnx.Close();
        // The temporary goes with the file holder.
    }

    void Ouvre() override
    {
        const QFileInfo fi(m_chemin);
        if (fi.isSymLink() || (fi.exists() && (!m_remplace || !fi.isFile())))
            throw Refus{Issue::CibleExiste, {}};
        try {
            m_fichier = std::make_unique<vb::SafeFile>(m_chemin);
        } catch (const vb::Error& e) {
            throw Refus{Issue::Echec, e.description};
        }
        // The design every new cellar has, made by the same code.
        CreeFichierDonnees(m_fichier->temporaryPath());
        m_cnx.Open(m_fichier->temporaryPath());
        m_cnx.BeginTrans();
        // The rows copied as they were written: the number guards back once they are in.
        adodb::Catalog cat;
        cat.SetActiveConnection(&m_cnx);
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                cat.GuardNumbers(t.name, false);
    }

    void Debut(const db::TableDef& t) override
    {
        QStringList cols;
        QStringList marques;
        for (const QString& c : Colonnes(t)) {
            cols << Cite(c);
            marques << m_cnx.Sql().parameter(int(marques.size()) + 1);
        }
        m_instruction = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Cite(t.name), cols.join(u','), marques.join(u','));
    }

    void Ligne(const QVariantList& valeurs) override { m_cnx.Execute(m_instruction, valeurs); }
    void Fin() override {}

    void LignesImportees(const std::vector<QVariantList>& lignes) override
    {
        const QString table = db::CreeTableLignesImportees(m_cnx);
        for (const QVariantList& l : lignes)
            m_cnx.Execute(QStringLiteral("INSERT INTO %1 (cle, nombre, liste) VALUES (?, ?, ?)").arg(table),
                          l);
    }

    void Termine(int version, const Numerotations& numerotations) override
    {
        adodb::Catalog cat;
        cat.SetActiveConnection(&m_cnx);
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                cat.GuardNumbers(t.name, true);
        for (const auto& [table, atteint] : numerotations)
            m_cnx.NumberPast(table, atteint);
        // Rows of an older design: the program's opening runs the steps
        // after it, as on an older file (those of a server's designs leave
        // the columns as they are). A later one is what a file of this
        // program holds.
        if (version < db::kVersionDesignFichier)
            db::NoteVersionDesign(m_cnx, version);
        m_cnx.CommitTrans();
        m_cnx.Close();
        if (m_remplace) {
            try {
                m_fichier->commit();
            } catch (const vb::Error& e) {
                throw Refus{Issue::Echec, e.description};
            }
            return;
        }
        const int erreur = PrendLaPlace(m_fichier->temporaryPath(), m_chemin);
        if (erreur == EEXIST)
            throw Refus{Issue::CibleExiste, {}};
        if (erreur != 0)
            throw Refus{Issue::Echec, vb::FileError(erreur, m_chemin).description};
        SyncDossier(m_chemin);
    }

private:
    QString m_chemin;
    bool m_remplace;
    std::unique_ptr<vb::SafeFile> m_fichier;
    adodb::Connection m_cnx;
    QString m_instruction;
};

// The user a server address logs in as: its own, else the system's.
QString UtilisateurDe(const QString& adresse)
{
    const auto a = adodb::ReadServerAddress(adresse);
    if (a && !a->user.isEmpty())
        return a->user;
    const struct passwd* p = ::getpwuid(::geteuid());
    return p ? QString::fromLocal8Bit(p->pw_name) : QString();
}

// The first administrator of a cellar copied to a server address.
QString AdministrateurDe(const QString& adresse, const OptionsCopie& options)
{
    return options.administrateur.trimmed().isEmpty() ? UtilisateurDe(adresse) : options.administrateur;
}

class CibleServeur : public Cible {
public:
    CibleServeur(const QString& adresse, const OptionsCopie& options)
        : m_cave(adresse, AdministrateurDe(adresse, options), options.motDePasse)
    {
    }

    void Ouvre() override
    {
        std::vector<adodb::TableSpec> tables;
        for (const db::TableDef* t : TablesDansLOrdre())
            tables.push_back(t->catalogue());
        try {
            m_cave.Open(tables);
        } catch (const adodb::CopyRefusal& r) {
            throw RefusDe(r, Issue::CreationRefusee);
        }
    }

    void Debut(const db::TableDef& t) override { m_cave.Begin(t.name, Colonnes(t)); }
    void Ligne(const QVariantList& valeurs) override { m_cave.Row(valeurs); }
    void Fin() override { m_cave.End(); }

    void LignesImportees(const std::vector<QVariantList>& lignes) override
    {
        m_cave.Begin(QLatin1String(db::kTableLignesImportees),
                     {QStringLiteral("cle"), QStringLiteral("nombre"), QStringLiteral("liste")});
        for (const QVariantList& l : lignes)
            m_cave.Row(l);
        m_cave.End();
    }

    void Termine(int, const Numerotations& numerotations) override
    {
        std::vector<adodb::ForeignKeySpec> cles;
        for (const db::KeyDef& k : db::keyDefs())
            cles.push_back(k.catalogue());
        try {
            m_cave.Finish(cles, numerotations);
        } catch (const adodb::CopyRefusal& r) {
            throw RefusDe(r, Issue::CreationRefusee);
        }
    }

private:
    adodb::CellarWriter m_cave;
};

std::unique_ptr<Source> SourceDe(const QString& lieu, const OptionsCopie& options)
{
    if (!adodb::AddressHas(lieu, adodb::Feature::LocalFile))
        return std::make_unique<SourceServeur>(lieu);
    return std::make_unique<SourceFichier>(lieu, options.sourceOuverteIci);
}

std::unique_ptr<Cible> CibleDe(const QString& lieu, const OptionsCopie& options)
{
    if (!adodb::AddressHas(lieu, adodb::Feature::LocalFile))
        return std::make_unique<CibleServeur>(lieu, options);
    return std::make_unique<CibleFichier>(lieu, options.remplace);
}

ResultatCopie Refuse(Issue issue, const QString& detail)
{
    ResultatCopie r;
    r.issue = issue;
    r.detail = detail;
    return r;
}

// The English texts of the copy's section.
const TexteAnglais kTextes[] = {
    {"0100mes", "Copied |1 tables, |2 rows from |3 to |4."},
    {"0110mes", "File not found: |1"},
    {"0111mes", "|1 holds no cellar"},
    {"0120mes", "|1 is not a cellar of this program, or it is damaged"},
    {"0130mes", "|1 must first be opened once in the program, which brings it up to date"},
    {"0140mes", "|1 already holds tables of a cellar; copy into an empty database"},
    {"0141mes", "|1 already exists; choose a new file name"},
    {"0145mes",
     "the server already has accounts named as this cellar's, in use elsewhere; copy into a database "
     "of another name, or have the server's administrator remove those accounts"},
    {"0150mes", "the cellar is in use by another user or another copy of the program; try again once it is "
                "closed there"},
    {"0151mes", "the cellar is in use by |1; try again once they have closed it there"},
    {"0152mes", "other logins are still connected to |1, which the copy may not end: |2; a superuser of the "
                "server ends their sessions (on a hosted server, ask the host), then copy again"},
    {"0160mes", "the server could not be reached or refused the login"},
    {"0170mes", "the server does not let this login read every table of the cellar; copy it as one of its "
                "administrators"},
    {"0180mes", "the server does not let this login make a cellar there; the copy to a server is made by "
                "the owner of the database"},
    {"0185mes", "the server's administrator has not yet prepared |1 for a cellar's accounts; on the server, "
                "he runs once, as its superuser: |2"},
    {"0186mes",
     "|1 is not yet prepared for a cellar's accounts; the server's administrator runs once, as its "
     "superuser: |2; on a server that gives you no superuser and that no other household uses, "
     "you, the owner of the database, may run once yourself: |3 (the accounts are then made on your "
     "own right to create roles, which you keep: the README says when that is safe)"},
    {"0187mes",
     "|1 is not yet prepared for a cellar's accounts, and you, the owner of the database, may not prepare it "
     "yourself: your right to create roles would reach every other role of the server, and it holds |2. Its "
     "superuser runs once: |3; on a hosted server, ask the host to run it, or keep the cellar on a server "
     "your household has to itself"},
    {"0190mes", "the copy failed"},
    {"0191mes", "the role vadu_keeper of cellars a superuser prepared"},
    {"0192mes", "your other databases (|1)"},
    {"0193mes", "the accounts of your other cellars (|1)"},
    {"0194mes", "the databases of others (|1)"},
    {"0195mes", "the roles of others (|1)"},
    {"0196mes",
     "|1; your other cellars count too, with their accounts: keep one cellar per server your household "
     "has to itself, or drop the one you no longer use (copied to a file first), its database and its "
     "accounts"},
    {"0200mes", "|1 was not copied: |2. Nothing was written to |3."},
    // vadu --copy
    {"0400mes", "Copying |1 to |2"},
    {"0410mes", "|1: |2 rows"},
    {"0420mes", "Copied |1 tables, |2 rows from |3 to |4 in |5 s."},
    {"0430mes", "Its first administrator, |1, logs in to the server as |2."},
    {"0440mes", "Password of |1 for |2:"},
    {"0450mes", "the server asks for the password of |1, and none was given: type it when asked, or put the "
                "line |2 in |3, readable by you alone"},
    {"0460mes", "PASSWORD"},
    {"0470mes", "Password of |1, the cellar's first administrator:"},
    {"0480mes", "The same password again:"},
    {"0490mes", "The two passwords differ."},
    {"0500mes", "the first administrator, |1, needs a password"},
    {"0510mes", "--copy takes a cellar to copy and where to copy it: vadu --copy FROM TO [--admin NAME]"},
    {"0520mes", "FROM and TO are each a cellar file or a postgresql:// address; NAME is the first "
                "administrator of a cellar copied to a server."},
};

QString Remplace(QString texte, const QStringList& valeurs)
{
    // From the last: "|1" must not take the start of "|10".
    for (qsizetype i = valeurs.size(); i > 0; --i)
        texte.replace(u'|' + QString::number(i), valeurs[i - 1]);
    return texte;
}

}  // namespace

QString LieuAffiche(const QString& lieu)
{
    if (adodb::AddressHas(lieu, adodb::Feature::LocalFile))
        return lieu;
    // An address is shown as the program writes it, which drops a password.
    if (adodb::ReadServerAddress(lieu))
        return adodb::NormalizeCellar(lieu);
    // One it cannot read: what stands where a password would is hidden.
    QString s = lieu;
    static const QRegularExpression motDePasse(QStringLiteral("^([a-z]+://[^:/@?]*):[^@/?]*@"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parametre(QStringLiteral("([?&]password=)[^&]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    s.replace(motDePasse, QStringLiteral("\\1@"));
    s.replace(parametre, QStringLiteral("\\1..."));
    return s;
}

namespace {
// Backups of server cellars go through the copy.
const bool kSauvegardeServeur = [] {
    SauvegardeServeur() = [](const QString& source, const QString& fichier,
                             const std::function<void(qint64, qint64)>& bloc) {
        OptionsCopie options;
        options.remplace = true;
        const int total = TablesDUneCave();
        int faites = 0;
        const ResultatCopie r = CopieCave(
            source, fichier,
            [&](const QString&, qint64, bool fin) {
                if (fin && bloc)
                    bloc(++faites, total);
            },
            options);
        if (r.issue != ResultatCopie::Issue::Faite)
            throw vb::Error(75, TexteResultatCopie(r, source, fichier, TexteCopieProgramme),
                            QStringLiteral("vadu"));
    };
    return true;
}();
}  // namespace

ResultatCopie VerifieCopie(const QString& de, const QString& vers, const OptionsCopie& options)
{
    if (de == vers || adodb::NormalizeCellar(de) == adodb::NormalizeCellar(vers))
        return Refuse(Issue::CibleExiste, {});
    try {
        if (!adodb::AddressHas(de, adodb::Feature::LocalFile)) {
            try {
                adodb::CheckCellarToRead(de);
            } catch (const adodb::CopyRefusal& r) {
                throw RefusDe(r, Issue::LectureRefusee);
            }
        } else if (!QFileInfo(de).isFile()) {
            return Refuse(Issue::SourceAbsente, {});
        }
        if (!adodb::AddressHas(vers, adodb::Feature::LocalFile)) {
            try {
                adodb::CheckCellarToWrite(vers, NomsDesTables(), AdministrateurDe(vers, options));
            } catch (const adodb::CopyRefusal& r) {
                throw RefusDe(r, Issue::CreationRefusee);
            }
        } else {
            const QFileInfo fi(vers);
            if (fi.isSymLink() || (fi.exists() && (!options.remplace || !fi.isFile())))
                return Refuse(Issue::CibleExiste, {});
        }
    } catch (const Refus& refus) {
        return Refuse(refus.issue, refus.detail);
    } catch (const vb::Error& e) {
        return Refuse(Issue::Echec, e.description);
    }
    return {};
}

int TablesDUneCave()
{
    return int(TablesDansLOrdre().size());
}

ResultatCopie CopieCave(const QString& de, const QString& vers, const ProgressionCopie& progression,
                        const OptionsCopie& options)
{
    ResultatCopie r;
    if (de == vers || adodb::NormalizeCellar(de) == adodb::NormalizeCellar(vers))
        return Refuse(Issue::CibleExiste, {});
    // Which side a refused right belongs to.
    bool dansLaCible = false;
    // The end of a large table's copy, its indexes and ANALYZE outlast the
    // bound of one answer; the keepalives still tell a dead link.
    const adodb::LongWait longue(60 * 60 * 1000);
    try {
        std::unique_ptr<Source> source = SourceDe(de, options);
        std::unique_ptr<Cible> cible = CibleDe(vers, options);
        source->Ouvre();
        dansLaCible = true;
        cible->Ouvre();
        const std::vector<const db::TableDef*> tables = TablesDansLOrdre();
        // The largest id each table's rows hold or another's name.
        std::vector<qint64> nommes(tables.size(), 0);
        for (const db::TableDef* t : tables) {
            const std::vector<std::pair<int, int>> ids = ColonnesDIds(*t, tables);
            qint64 lignes = 0;
            cible->Debut(*t);
            dansLaCible = false;
            source->Lignes(*t, [&](const QVariantList& v) {
                for (const auto& [colonne, table] : ids)
                    NoteId(nommes[size_t(table)], v.value(colonne));
                dansLaCible = true;
                cible->Ligne(v);
                dansLaCible = false;
                if (++lignes % kPas == 0 && progression)
                    progression(t->name, lignes, false);
            });
            dansLaCible = true;
            cible->Fin();
            if (progression)
                progression(t->name, lignes, true);
            ++r.tables;
            r.lignes += lignes;
        }
        // The lines imports stored, known in the copy as in the cellar.
        std::vector<QVariantList> importees;
        dansLaCible = false;
        source->LignesImportees([&importees](const QVariantList& v) { importees.push_back(v); });
        dansLaCible = true;
        if (!importees.empty())
            cible->LignesImportees(importees);
        // Where the source's numbering stands, read once every row is: no
        // id it gave or any row names is given again.
        dansLaCible = false;
        Numerotations numerotations;
        for (size_t k = 0; k < tables.size(); ++k)
            numerotations.emplace_back(tables[k]->name,
                                       std::max(nommes[k], source->Numerotation(*tables[k])));
        dansLaCible = true;
        cible->Termine(source->Version(), numerotations);
    } catch (const Refus& refus) {
        return Refuse(refus.issue, refus.detail);
    } catch (const vb::Error& e) {
        if (e.number == vb::ErrDbPermission)
            return Refuse(dansLaCible ? Issue::CreationRefusee : Issue::LectureRefusee, e.description);
        const bool occupee = adodb::RefusalOf(e).kind == adodb::CopyRefusal::Kind::InUse;
        return Refuse(occupee ? Issue::EnUsage : Issue::Echec, e.description);
    } catch (const std::exception& e) {
        return Refuse(Issue::Echec, QString::fromUtf8(e.what()));
    }
    return r;
}

QString TexteCopieProgramme(const QString& cle)
{
    return TexteOuAnglais(QStringLiteral("Copie"), cle, kTextes);
}

QString TexteTrouvesSurLeServeur(const QString& trouves, const TextesCopie& textes)
{
    const auto t = [&](const char* cle, const QStringList& valeurs = {}) {
        const QString k = QLatin1String(cle);
        return Remplace(textes ? textes(k) : TexteDuTableau(k, kTextes), valeurs);
    };
    // A line each: "keeper", or a kind, a colon and the names.
    static const std::pair<const char*, const char*> kGenres[] = {
        {"own", "0192mes"}, {"accounts", "0193mes"}, {"databases", "0194mes"}, {"roles", "0195mes"}};
    QStringList dits;
    bool siennes = false;
    for (const QString& ligne : trouves.split(u'\n', Qt::SkipEmptyParts)) {
        if (ligne == QLatin1String("keeper"))
            dits << t("0191mes");
        for (const auto& [genre, cle] : kGenres)
            if (ligne.startsWith(QLatin1String(genre) + u':')) {
                dits << t(cle, {ligne.section(u':', 1)});
                siennes = siennes || genre == kGenres[0].first || genre == kGenres[1].first;
            }
    }
    const QString dit = dits.join(QStringLiteral(", "));
    return siennes ? t("0196mes", {dit}) : dit;
}

QString TexteResultatCopie(const ResultatCopie& r, const QString& de, const QString& vers,
                           const TextesCopie& textes)
{
    const auto t = [&](const char* cle, const QStringList& valeurs = {}) {
        const QString k = QLatin1String(cle);
        return Remplace(textes ? textes(k) : TexteDuTableau(k, kTextes), valeurs);
    };
    const QString source = LieuAffiche(de);
    const QString cible = LieuAffiche(vers);
    QString texte;
    switch (r.issue) {
    case Issue::Faite:
        return t("0100mes", {QString::number(r.tables), QString::number(r.lignes), source, cible});
    case Issue::SourceAbsente:
        texte = t(!adodb::AddressHas(de, adodb::Feature::LocalFile) ? "0111mes" : "0110mes", {source});
        break;
    case Issue::PasUneCave:
        texte = t("0120mes", {source});
        break;
    case Issue::AOuvrirDabord:
        texte = t("0130mes", {source});
        break;
    case Issue::CibleExiste:
        texte = t(!adodb::AddressHas(vers, adodb::Feature::LocalFile) ? "0140mes" : "0141mes", {cible});
        break;
    case Issue::ComptesPris:
        texte = t("0145mes");
        break;
    case Issue::EnUsage:
        texte = t("0150mes");
        break;
    case Issue::TenuePar:
        return t("0200mes", {source, t("0151mes", {r.detail}), cible});
    case Issue::AutresConnectes:
        return t("0200mes", {source, t("0152mes", {cible, r.detail}), cible});
    case Issue::Connexion:
        texte = t("0160mes");
        break;
    case Issue::LectureRefusee:
        texte = t("0170mes");
        break;
    case Issue::CreationRefusee:
        texte = t("0180mes");
        break;
    case Issue::ServeurAPreparer:
        texte = t("0185mes", {cible, CommandePreparationServeur(vers)});
        break;
    case Issue::ProprietaireAPreparer:
        texte = t("0186mes", {cible, CommandePreparationServeur(vers), CommandePreparationProprietaire(vers)});
        break;
    case Issue::ProprietaireNonSeul:
        texte = t("0187mes", {cible, TexteTrouvesSurLeServeur(r.detail, textes), CommandePreparationServeur(vers)});
        return t("0200mes", {source, texte, cible});
    case Issue::Echec:
        texte = t("0190mes");
        break;
    }
    if (!r.detail.isEmpty())
        texte += QStringLiteral(" (") + r.detail.simplified() + u')';
    return t("0200mes", {source, texte, cible});
}

namespace {

void Ecrit(FILE* f, const QString& texte)
{
    const QByteArray octets = texte.toLocal8Bit();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), f);
    std::fflush(f);
}

// A failure, on the error output.
void Erreur(const QString& texte)
{
    Ecrit(stderr, QStringLiteral("vadu: ") + texte + u'\n');
}

// A text of the copy in the language of the program, its placeholders replaced.
QString TexteCopie(const char* cle, const QStringList& valeurs = {})
{
    return Remplace(TexteCopieProgramme(QLatin1String(cle)), valeurs);
}

// A line of standard input, without its end; nullopt at its end.
std::optional<QString> LitLigne()
{
    std::string ligne;
    int c;
    bool lu = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        lu = true;
        if (c == '\n')
            break;
        ligne += char(c);
    }
    if (!lu)
        return std::nullopt;
    if (!ligne.empty() && ligne.back() == '\r')
        ligne.pop_back();
    return QString::fromLocal8Bit(ligne.data(), qsizetype(ligne.size()));
}

// A password typed on the terminal, not shown: the echo is off before the
// question is asked, so that nothing typed after it shows.
std::optional<QString> SaisieCachee(const QString& invite)
{
    termios avant{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &avant) == 0;
    if (terminal) {
        termios sansEcho = avant;
        sansEcho.c_lflag &= ~tcflag_t(ECHO);
        sansEcho.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sansEcho);
    }
    Ecrit(stderr, invite + u' ');
    const std::optional<QString> lu = LitLigne();
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &avant);
    return lu;
}

// The first administrator's password, typed twice on the terminal. Never an
// argument: the process list would show it.
std::optional<QString> MotDePasseAdministrateur(const QString& nom)
{
    const auto premier = SaisieCachee(TexteCopie("0470mes", {nom}));
    if (!premier || premier->isEmpty())
        return premier;
    const auto second = SaisieCachee(TexteCopie("0480mes"));
    if (second != premier) {
        Erreur(TexteCopie("0490mes"));
        return std::nullopt;
    }
    return premier;
}

// Of the server addresses of a copy, the first whose login wants a password
// that neither ~/.pgpass nor the session gives, not asked yet; "" when none.
QString AdresseSansMotDePasse(const QStringList& lieux, const QStringList& demandees)
{
    for (const QString& lieu : lieux)
        if (!adodb::AddressHas(lieu, adodb::Feature::LocalFile) && !demandees.contains(lieu) &&
            adodb::CheckLogin(lieu, adodb::SessionPassword(lieu)).failure == adodb::LoginFailure::PasswordNeeded)
            return lieu;
    return {};
}

// Why a copy waits for a server's password: where it may be given.
QString SansMotDePasseServeur(const QString& adresse)
{
    adodb::ServerAddress a = adodb::ReadServerAddress(adresse).value_or(adodb::ServerAddress{});
    if (a.user.isEmpty())
        a.user = UtilisateurDe(adresse);
    return TexteCopie("0450mes",
                      {a.user, adodb::PasswordLine(a, TexteCopie("0460mes")), adodb::PasswordFile()});
}

}  // namespace

int CopieEnLigneDeCommande(const QStringList& arguments)
{
    QStringList lieux;
    OptionsCopie options;
    bool administrateur = false;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--admin") && i + 1 < arguments.size()) {
            options.administrateur = arguments[++i];
            administrateur = true;
        } else if (a.startsWith(QLatin1String("--admin="))) {
            options.administrateur = a.mid(8);
            administrateur = true;
        } else {
            lieux << a;
        }
    }
    if (lieux.size() != 2 || lieux[0].isEmpty() || lieux[1].isEmpty() ||
        (administrateur && options.administrateur.trimmed().isEmpty())) {
        Erreur(TexteCopie("0510mes") + u'\n' + TexteCopie("0520mes"));
        return 2;
    }
    const QString& de = lieux[0];
    const QString& vers = lieux[1];
    const auto refuse = [&](const QString& pourquoi) {
        Erreur(TexteCopie("0200mes", {LieuAffiche(de), pourquoi, LieuAffiche(vers)}));
        return 1;
    };
    if (!administrateur && !adodb::AddressHas(vers, adodb::Feature::LocalFile))
        options.administrateur = UtilisateurDe(vers);
    // A script gives the passwords on standard input, one a line: the first
    // administrator's first (a copy to a server), then the servers' as they
    // are asked.
    const bool terminal = ::isatty(STDIN_FILENO);
    std::optional<QString> ligneAdministrateur;
    if (!terminal && !adodb::AddressHas(vers, adodb::Feature::LocalFile))
        ligneAdministrateur = LitLigne();

    // What would refuse the copy is said before the first administrator's
    // password is asked. A server's login wanting a password ~/.pgpass does
    // not give has it asked once what is checked without it refuses nothing.
    ResultatCopie verifiee;
    QStringList demandees;
    for (;;) {
        verifiee = VerifieCopie(de, vers, options);
        if (verifiee.issue != Issue::Connexion)
            break;
        const QString adresse = AdresseSansMotDePasse({de, vers}, demandees);
        if (adresse.isEmpty())
            break;
        demandees << adresse;
        const std::optional<QString> motDePasse =
            terminal ? SaisieCachee(TexteCopie("0440mes", {UtilisateurDe(adresse), LibelleCave(adresse)}))
                     : LitLigne();
        if (!motDePasse || motDePasse->isEmpty())
            return refuse(SansMotDePasseServeur(adresse));
        adodb::SetSessionPassword(adresse, *motDePasse);
    }
    if (verifiee.issue != Issue::Faite) {
        Erreur(TexteResultatCopie(verifiee, de, vers, TexteCopieProgramme));
        return 1;
    }
    if (!adodb::AddressHas(vers, adodb::Feature::LocalFile)) {
        const std::optional<QString> motDePasse =
            terminal ? MotDePasseAdministrateur(options.administrateur) : ligneAdministrateur;
        if (!motDePasse || motDePasse->isEmpty())
            return refuse(TexteCopie("0500mes", {options.administrateur}));
        options.motDePasse = *motDePasse;
    }
    // The copy is told once it has begun: a copy refused before any row says
    // the refusal alone.
    bool commencee = false;
    QElapsedTimer horloge;
    horloge.start();
    const ResultatCopie r = CopieCave(
        de, vers,
        [&](const QString& table, qint64 lignes, bool fin) {
            if (!commencee)
                Ecrit(stdout, TexteCopie("0400mes", {LieuAffiche(de), LieuAffiche(vers)}) + u'\n');
            commencee = true;
            if (fin)
                Ecrit(stdout,
                      QStringLiteral("  ") + TexteCopie("0410mes", {table, QString::number(lignes)}) + u'\n');
        },
        options);
    if (r.issue != Issue::Faite) {
        Erreur(TexteResultatCopie(r, de, vers, TexteCopieProgramme));
        return 1;
    }
    QString fin = TexteCopie(
        "0420mes", {QString::number(r.tables), QString::number(r.lignes), LieuAffiche(de), LieuAffiche(vers),
                    vb::Format(double(horloge.elapsed()) / 1000.0, QStringLiteral("0.0"))});
    if (adodb::ReadServerAddress(vers))
        fin += u' ' + TexteCopie("0430mes", {options.administrateur, adodb::AccountLogin(vers, options.administrateur)});
    Ecrit(stdout, fin + u'\n');
    return 0;
}
