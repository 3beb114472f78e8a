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
#include <unistd.h>

#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/CopyIn.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/SafeFile.h"

std::function<void(adodb::pg::Connection&, const QString&)> gDroitsCopieServeur;

namespace {

using Issue = ResultatCopie::Issue;
using ParLigne = std::function<void(const QVariantList&)>;

// Why a copy stops before it writes anything.
struct Refus {
    Issue issue;
    QString detail;
};

// Rows read from a server in pages of this many, by their ids.
constexpr int kPage = 5000;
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

QStringList ColonnesServeur(const db::TableDef& t)
{
    QStringList l;
    for (const db::ColumnDef& c : t.columns)
        l << adodb::pg::ServerName(c.name);
    return l;
}

// The refusal of a server that cannot be reached or is in use; other errors travel on.
Refus RefusServeur(const adodb::pg::Error& e)
{
    if (e.kind == adodb::pg::ErrorKind::Busy)
        return {Issue::EnUsage, e.description};
    if (e.kind == adodb::pg::ErrorKind::ConnectionLost || e.kind == adodb::pg::ErrorKind::Denied ||
        e.kind == adodb::pg::ErrorKind::NotFound)
        return {Issue::Connexion, e.description};
    return {Issue::Echec, e.description};
}

void Connecte(adodb::pg::Connection& cnx, const QString& adresse)
{
    try {
        cnx.Open(adresse);
    } catch (const adodb::pg::Error& e) {
        throw RefusServeur(e);
    }
}

class Source {
public:
    virtual ~Source() = default;
    // Checks the cellar and holds it; raises Refus.
    virtual void Ouvre() = 0;
    // Every row of a table, in the order of its ids.
    virtual void Lignes(const db::TableDef& t, const ParLigne& ligne) = 0;
};

class Cible {
public:
    virtual ~Cible() = default;
    // Checks the target and makes the empty cellar; raises Refus.
    virtual void Ouvre() = 0;
    virtual void Debut(const db::TableDef& t) = 0;
    virtual void Ligne(const QVariantList& valeurs) = 0;
    virtual void Fin() = 0;
    // Makes the copy whole and gives it its place; raises Refus when the place was taken meanwhile.
    virtual void Termine(const QString& source) = 0;
};

class SourceFichier : public Source {
public:
    explicit SourceFichier(const QString& chemin) : m_chemin(chemin) {}
    ~SourceFichier() override
    {
        m_cnx.Close();
        if (m_tenu)
            adodb::ReleaseExclusive(m_chemin);
    }

    void Ouvre() override
    {
        if (!QFileInfo(m_chemin).isFile())
            throw Refus{Issue::SourceAbsente, {}};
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
        if (c.incomplet || !c.indexManquants.empty())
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

private:
    QString m_chemin;
    bool m_tenu = false;
    adodb::Connection m_cnx;
};

class SourceServeur : public Source {
public:
    explicit SourceServeur(const QString& adresse) : m_adresse(adresse) {}
    ~SourceServeur() override { m_cnx.Close(); }

    void Ouvre() override
    {
        Connecte(m_cnx, m_adresse);
        try {
            // Held against a step that needs the cellar alone; others may go on.
            if (!adodb::pg::TryLockCellar(m_cnx, false))
                throw Refus{Issue::EnUsage, {}};
            const int version = adodb::pg::SchemaVersion(m_cnx);
            if (version == 0)
                throw Refus{Issue::SourceAbsente, {}};
            if (version != adodb::pg::kSchemaVersion)
                throw Refus{Issue::PasUneCave,
                            QStringLiteral("its schema is at version %1, this program's at %2")
                                .arg(version)
                                .arg(adodb::pg::kSchemaVersion)};
            // Every table as of one moment, whatever others save meanwhile.
            m_cnx.ExecuteScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        } catch (const adodb::pg::Error& e) {
            throw RefusServeur(e);
        }
    }

    void Lignes(const db::TableDef& t, const ParLigne& ligne) override
    {
        const QString id = adodb::pg::ServerName(t.idColumn());
        QStringList cols;
        for (const QString& c : ColonnesServeur(t))
            cols << Cite(c);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > $1::bigint ORDER BY %3 LIMIT %4")
                                .arg(cols.join(u','), Cite(adodb::pg::ServerName(t.name)), Cite(id))
                                .arg(kPage);
        const int colId = t.columnIndex(t.idColumn());
        qint64 apres = std::numeric_limits<qint64>::min();
        for (;;) {
            const adodb::pg::Result page = m_cnx.Execute(sql, {apres});
            for (const QVariantList& r : page.rows)
                ligne(r);
            if (int(page.rows.size()) < kPage)
                break;
            apres = page.rows.back().value(colId).toLongLong();
        }
    }

private:
    QString m_adresse;
    adodb::pg::Connection m_cnx;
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
    explicit CibleFichier(const QString& chemin) : m_chemin(chemin) {}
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
        if (fi.exists() || fi.isSymLink())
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

    void Termine(const QString&) override
    {
        m_cnx.CommitTrans();
        m_cnx.Close();
        const int erreur = PrendLaPlace(m_fichier->temporaryPath(), m_chemin);
        if (erreur == EEXIST)
            throw Refus{Issue::CibleExiste, {}};
        if (erreur != 0)
            throw Refus{Issue::Echec, vb::FileError(erreur, m_chemin).description};
        SyncDossier(m_chemin);
    }

private:
    QString m_chemin;
    std::unique_ptr<vb::SafeFile> m_fichier;
    adodb::Connection m_cnx;
    QString m_instruction;
};

class CibleServeur : public Cible {
public:
    explicit CibleServeur(const QString& adresse) : m_adresse(adresse) {}
    ~CibleServeur() override
    {
        m_copie.reset();
        try {
            if (m_cnx.InTransaction())
                m_cnx.Rollback();
        } catch (...) {
        }
        m_cnx.Close();
    }

    void Ouvre() override
    {
        Connecte(m_cnx, m_adresse);
        try {
            if (!adodb::pg::TryLockCellar(m_cnx, true))
                throw Refus{Issue::EnUsage, {}};
            m_cnx.Begin();
            // Checked in the transaction that writes: two copies cannot both find it empty.
            QStringList deLaCave;
            const QStringList presentes = adodb::pg::Tables(m_cnx);
            for (const db::TableDef* t : TablesDansLOrdre())
                if (presentes.contains(adodb::pg::ServerName(t->name)))
                    deLaCave << adodb::pg::ServerName(t->name);
            if (!deLaCave.isEmpty() || adodb::pg::SchemaVersion(m_cnx) != 0)
                throw Refus{Issue::CibleExiste, deLaCave.join(QStringLiteral(", "))};
            std::vector<adodb::TableSpec> tables;
            for (const db::TableDef* t : TablesDansLOrdre())
                tables.push_back(t->catalogue());
            // The keys once the rows are in: checked then in one pass per key.
            adodb::pg::CreateSchema(m_cnx, tables, {});
        } catch (const adodb::pg::Error& e) {
            throw RefusServeur(e);
        }
    }

    void Debut(const db::TableDef& t) override
    {
        m_copie =
            std::make_unique<adodb::pg::CopyIn>(m_cnx, adodb::pg::ServerName(t.name), ColonnesServeur(t));
    }
    void Ligne(const QVariantList& valeurs) override { m_copie->Row(valeurs); }
    void Fin() override
    {
        m_copie->Finish();
        m_copie.reset();
    }

    void Termine(const QString& source) override
    {
        for (const db::KeyDef& k : db::keyDefs())
            adodb::pg::AddKey(m_cnx, k.catalogue());
        adodb::pg::SetIdentitiesPastLargest(m_cnx);
        if (gDroitsCopieServeur)
            gDroitsCopieServeur(m_cnx, source);
        m_cnx.Commit();
        adodb::pg::UnlockCellar(m_cnx, true);
    }

private:
    QString m_adresse;
    adodb::pg::Connection m_cnx;
    std::unique_ptr<adodb::pg::CopyIn> m_copie;
};

std::unique_ptr<Source> SourceDe(const QString& lieu)
{
    if (EstAdresseServeur(lieu))
        return std::make_unique<SourceServeur>(lieu);
    return std::make_unique<SourceFichier>(lieu);
}

std::unique_ptr<Cible> CibleDe(const QString& lieu)
{
    if (EstAdresseServeur(lieu))
        return std::make_unique<CibleServeur>(lieu);
    return std::make_unique<CibleFichier>(lieu);
}

ResultatCopie Refuse(Issue issue, const QString& detail)
{
    ResultatCopie r;
    r.issue = issue;
    r.detail = detail;
    return r;
}

}  // namespace

QString LieuAffiche(const QString& lieu)
{
    if (!EstAdresseServeur(lieu))
        return lieu;
    QString s = lieu;
    static const QRegularExpression motDePasse(QStringLiteral("^([a-z]+://[^:/@?]*):[^@/?]*@"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parametre(QStringLiteral("([?&]password=)[^&]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    s.replace(motDePasse, QStringLiteral("\\1@"));
    s.replace(parametre, QStringLiteral("\\1..."));
    return s;
}

ResultatCopie CopieCave(const QString& de, const QString& vers, const ProgressionCopie& progression)
{
    ResultatCopie r;
    if (de == vers)
        return Refuse(Issue::CibleExiste, {});
    try {
        std::unique_ptr<Source> source = SourceDe(de);
        std::unique_ptr<Cible> cible = CibleDe(vers);
        source->Ouvre();
        cible->Ouvre();
        for (const db::TableDef* t : TablesDansLOrdre()) {
            qint64 lignes = 0;
            cible->Debut(*t);
            source->Lignes(*t, [&](const QVariantList& v) {
                cible->Ligne(v);
                if (++lignes % kPas == 0 && progression)
                    progression(t->name, lignes, false);
            });
            cible->Fin();
            if (progression)
                progression(t->name, lignes, true);
            ++r.tables;
            r.lignes += lignes;
        }
        cible->Termine(de);
    } catch (const Refus& refus) {
        return Refuse(refus.issue, refus.detail);
    } catch (const adodb::pg::Error& e) {
        return Refuse(e.kind == adodb::pg::ErrorKind::Busy ? Issue::EnUsage : Issue::Echec, e.description);
    } catch (const vb::Error& e) {
        return Refuse(adodb::FaultOf(e) == adodb::Fault::Busy ? Issue::EnUsage : Issue::Echec, e.description);
    } catch (const std::exception& e) {
        return Refuse(Issue::Echec, QString::fromUtf8(e.what()));
    }
    return r;
}

QString TexteResultatCopie(const ResultatCopie& r, const QString& de, const QString& vers)
{
    const QString source = LieuAffiche(de);
    const QString cible = LieuAffiche(vers);
    QString texte;
    switch (r.issue) {
    case Issue::Faite:
        return QStringLiteral("Copied %1 tables, %2 rows from %3 to %4.")
            .arg(r.tables)
            .arg(r.lignes)
            .arg(source, cible);
    case Issue::SourceAbsente:
        texte = EstAdresseServeur(de) ? QStringLiteral("%1 holds no cellar").arg(source)
                                      : QStringLiteral("File not found: %1").arg(source);
        break;
    case Issue::PasUneCave:
        texte = QStringLiteral("%1 is not a cellar of this program, or it is damaged").arg(source);
        break;
    case Issue::AOuvrirDabord:
        texte = QStringLiteral("%1 must first be opened once in the program, which brings it up to date")
                    .arg(source);
        break;
    case Issue::CibleExiste:
        texte = EstAdresseServeur(vers)
                    ? QStringLiteral("%1 already holds tables of a cellar; copy into an empty database")
                          .arg(cible)
                    : QStringLiteral("%1 already exists; choose a new file name").arg(cible);
        break;
    case Issue::EnUsage:
        texte =
            QStringLiteral("the cellar is in use by another user or another copy of the program; try again "
                           "once it is closed there");
        break;
    case Issue::Connexion:
        texte = QStringLiteral("the server could not be reached or refused the login");
        break;
    case Issue::Echec:
        texte = QStringLiteral("the copy failed");
        break;
    }
    if (!r.detail.isEmpty())
        texte += QStringLiteral(" (") + r.detail.simplified() + u')';
    return QStringLiteral("%1 was not copied: %2. Nothing was written to %3.").arg(source, texte, cible);
}

int CopieEnLigneDeCommande(const QStringList& arguments)
{
    const QStringList lieux = arguments.mid(2);
    if (lieux.size() != 2 || lieux[0].isEmpty() || lieux[1].isEmpty()) {
        std::fprintf(stderr, "vadu: --copy takes a cellar to copy and where to copy it: vadu --copy FROM TO\n"
                             "FROM and TO are each a cellar file or a postgresql:// address.\n");
        return 2;
    }
    const QString& de = lieux[0];
    const QString& vers = lieux[1];
    const auto ecrit = [](FILE* f, const QString& texte) {
        const QByteArray octets = (texte + u'\n').toLocal8Bit();
        std::fwrite(octets.constData(), 1, size_t(octets.size()), f);
        std::fflush(f);
    };
    ecrit(stdout, QStringLiteral("Copying %1 to %2").arg(LieuAffiche(de), LieuAffiche(vers)));
    QElapsedTimer horloge;
    horloge.start();
    const ResultatCopie r = CopieCave(de, vers, [&](const QString& table, qint64 lignes, bool fin) {
        if (fin)
            ecrit(stdout, QStringLiteral("  %1: %2 rows").arg(table).arg(lignes));
    });
    if (r.issue != Issue::Faite) {
        ecrit(stderr, QStringLiteral("vadu: ") + TexteResultatCopie(r, de, vers));
        return 1;
    }
    ecrit(stdout, TexteResultatCopie(r, de, vers).chopped(1) +
                      QStringLiteral(" in %1 s.").arg(double(horloge.elapsed()) / 1000.0, 0, 'f', 1));
    return 0;
}
