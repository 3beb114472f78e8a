/*
 * Builds a sample cellar from a text script, one record per line: a keyword, then fields separated
 * by "|". CreeBaseExemple opens a new file directly and hands the lines in order to a
 * Constructeur, whose Ligne picks the method for the keyword; the small parsers turn fields into
 * checked values. Everything is written in one transaction, under a temporary name that becomes
 * the target's only at the end. The work goes through the program's global connection and current
 * owner, so it cannot run beside an open cellar.
 */
#include "db/cellar/Exemple.h"
#include "db/cellar/ExempleConstructeur.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"

namespace exemple {

// Days that do not exist, such as 2023-02-30, give an invalid QDate and are refused with the
// malformed ones. Today itself is accepted.
QDate Constructeur::Date(const QString& t) const
{
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || d.year() < 1800)
        Erreur(QStringLiteral("not a date (YYYY-MM-DD): \"%1\"").arg(t));
    if (d > QDate::currentDate())
        Erreur(QStringLiteral("a movement cannot be dated after today: %1").arg(t));
    return d;
}

// Whole numbers from 1 up: "", "0", "-2", "2.5" and values too large for an int are all refused.
int32_t Constructeur::Quantite(const QString& t) const
{
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v <= 0)
        Erreur(QStringLiteral("not a quantity: \"%1\"").arg(t));
    return v;
}

// The month is returned as one number that sorts in time order: "2019-07" gives 2019 * 100 + 7 =
// 201907. Text of another shape leaves mois at 0, which the range test rejects.
int32_t Constructeur::Mois(const QString& t) const
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(t);
    const int mois = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (mois < 1 || mois > 12)
        Erreur(QStringLiteral("not a month (YYYY-MM): \"%1\"").arg(t));
    return m.captured(1).toInt() * 100 + mois;
}

int32_t Constructeur::Annee(const QString& t) const
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}$"));
    if (!re.match(t).hasMatch())
        Erreur(QStringLiteral("not a year: \"%1\"").arg(t));
    return t.toInt();
}

// Reads the fields from index debut on as name=value pairs; none left gives an empty result. Only
// the first "=" separates, so "a=b=c" is option a with value "b=c", and "a=" is present with an
// empty value.
QHash<QString, QString> Constructeur::Options(const QStringList& c, int debut,
                                              const QStringList& permises) const
{
    QHash<QString, QString> options;
    for (int i = debut; i < c.size(); ++i) {
        const int egal = c[i].indexOf(u'=');
        const QString nom = egal < 0 ? c[i] : c[i].left(egal).trimmed();
        if (egal < 0 || !permises.contains(nom))
            Erreur(QStringLiteral("unknown option \"%1\" (expected one of %2)")
                       .arg(nom, permises.join(QStringLiteral(", "))));
        if (options.contains(nom))
            Erreur(QStringLiteral("option \"%1\" given twice").arg(nom));
        options.insert(nom, c[i].mid(egal + 1).trimmed());
    }
    return options;
}

// The owner's lines and movements are the families' current ones: they open
// on the current owner, so another owner means reopening them.
void Constructeur::ChoisitProprio(int32_t cli)
{
    // Consecutive lines for the same owner keep the families open.
    if (cli == m_proprio)
        return;
    // The families are closed while gCliId still names the former owner. The client is read before
    // the currency, since Monnaie gives the currency's id. m_proprio changes last, so a failure
    // midway does not pass for a completed switch.
    Solde_Close();
    Entree_Close();
    Sortie_Close();
    gCliId = cli;
    gClient.Cli_Id = cli;
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    m_proprio = cli;
}

void Constructeur::Ligne(int numero, const QString& brut)
{
    m_ligne = numero;
    const QString texte = brut.trimmed();
    if (texte.isEmpty() || texte.startsWith(u'#'))
        return;
    // Any blank ends the keyword, a tab included. "wine A | B||C" gives "wine" and the fields "A",
    // "B", "", "C": empty fields keep their place, as the methods go by position. A keyword alone
    // gives an empty list.
    static const QRegularExpression blancs(QStringLiteral("\\s"));
    const int blanc = texte.indexOf(blancs);
    const QString motCle = blanc < 0 ? texte : texte.left(blanc);
    QStringList c;
    if (blanc >= 0)
        for (const QString& champ : texte.mid(blanc + 1).split(u'|'))
            c.append(champ.trimmed());

    // Handled apart so that m_debut stays true: blank lines, comments and defaults leave it alone,
    // and the first other record clears it.
    if (motCle == u"defaults") {
        Defauts(c);
        return;
    }
    m_debut = false;
    using Traitement = void (Constructeur::*)(const QStringList&);
    // A new kind of record needs a method of this signature and its entry here. Keywords are
    // matched with their case.
    static const QHash<QString, Traitement> traitements = {
        {QStringLiteral("owner"), &Constructeur::Owner},
        {QStringLiteral("colour"), &Constructeur::Colour},
        {QStringLiteral("class"), &Constructeur::Class},
        {QStringLiteral("country"), &Constructeur::Country},
        {QStringLiteral("region"), &Constructeur::RegionLigne},
        {QStringLiteral("appellation"), &Constructeur::Appellation},
        {QStringLiteral("title"), &Constructeur::Title},
        {QStringLiteral("article"), &Constructeur::Article},
        {QStringLiteral("container"), &Constructeur::Container},
        {QStringLiteral("packaging"), &Constructeur::Packaging},
        {QStringLiteral("suppliertype"), &Constructeur::SupplierType},
        {QStringLiteral("supplier"), &Constructeur::Supplier},
        {QStringLiteral("wine"), &Constructeur::Wine},
        {QStringLiteral("rack"), &Constructeur::Rack},
        {QStringLiteral("in"), &Constructeur::In},
        {QStringLiteral("out"), &Constructeur::Out},
        {QStringLiteral("note"), &Constructeur::Note},
        {QStringLiteral("tasting"), &Constructeur::Tasting},
        {QStringLiteral("dishtype"), &Constructeur::DishType},
        {QStringLiteral("dish"), &Constructeur::Dish},
        {QStringLiteral("pairing"), &Constructeur::Pairing},
        {QStringLiteral("label"), &Constructeur::Label},
    };
    const auto it = traitements.constFind(motCle);
    // Erreur has to leave by an exception, since the next line reads through the iterator, which
    // is invalid for an unknown keyword.
    if (it == traitements.constEnd())
        Erreur(QStringLiteral("unknown record \"%1\"").arg(motCle));
    (this->*it.value())(c);
}

}  // namespace exemple

// Closes the session's cellar and does not reopen it; the caller gets back only the globals saved
// below. Every failure is thrown.
void CreeBaseExemple(const QString& script, const QString& cible,
                     const std::function<QByteArray(const QString&)>& recette, const QString& langue)
{
    // The script is read whole before anything is closed, so a missing one leaves the session as
    // it was.
    QFile f(script);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw vb::Error(vb::ErrFileNotFound, QStringLiteral("File not found: %1").arg(script),
                        exemple::kSourceErreur);
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();

    const QString temp = cible + QStringLiteral(".new");
    const QString plan = cible + QStringLiteral(".rng");
    const QString ficLang = gFicLang;
    const QString ficRngmnt = gFicRngmnt;
    const int32_t cliId = gCliId;
    const QString modifBase = gModifBase;
    // Called on success and on failure alike, because the build changes these globals as it goes.
    auto restaure = [&] {
        gFicLang = ficLang;
        gFicRngmnt = ficRngmnt;
        gCliId = cliId;
        gModifBase = modifBase;
    };

    DB_Close();
    QFile::remove(temp);
    CreeFichierDonnees(temp);
    try {
        // Straight on the new file: no front database, no settings.
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(temp);
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        ReinitialiseEtats();
        exemple::Constructeur c(script, plan, recette, langue);
        // Declared after the connection is open and inside the try: on an exception it is
        // destroyed before the handler below closes that connection.
        Transaction transaction;
        for (int i = 0; i < lignes.size(); ++i) {
            try {
                c.Ligne(i + 1, lignes[i]);
            } catch (const exemple::ErreurScript&) {
                throw;
            } catch (const vb::Error& e) {
                throw vb::Error(e.number,
                                QStringLiteral("%1, line %2: %3")
                                    .arg(QFileInfo(script).fileName())
                                    .arg(i + 1)
                                    .arg(e.description),
                                e.source);
            } catch (const std::exception& e) {
                throw vb::Error(vb::ErrDbUnspecified,
                                QStringLiteral("%1, line %2: %3")
                                    .arg(QFileInfo(script).fileName())
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(e.what())),
                                exemple::kSourceErreur);
            }
        }
        // Runs before Commit, so that whatever it still writes belongs to the same transaction.
        c.Termine();
        transaction.Commit();
        DB_Close();
    } catch (...) {
        // A second failure while closing is swallowed so that the first one, which explains the
        // problem, is what the caller receives. gBaseOuverte is then cleared by hand, as the
        // closing may not have got that far.
        try {
            DB_Close();
        } catch (...) {
        }
        gBaseOuverte = 0;
        QFile::remove(temp);
        QFile::remove(plan);
        restaure();
        throw;
    }
    restaure();
    // A former sample is removed only now that its replacement is complete and closed; the rename
    // would fail on an existing name.
    QFile::remove(cible);
    if (!QFile::rename(temp, cible)) {
        QFile::remove(temp);
        throw vb::Error(vb::ErrPermission, QStringLiteral("Cannot write %1").arg(cible),
                        exemple::kSourceErreur);
    }
}
