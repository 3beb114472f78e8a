#include "reports/NomsEtat.h"

#include <numeric>
#include <string>

#include "db/Connexion.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"

namespace etat {

QHash<QString, Noms::Gardee>& Noms::Gardees()
{
    static QHash<QString, Gardee> g;
    return g;
}

void Noms::Charge(std::initializer_list<Table> tables, std::optional<qint64> proprietaire,
                  const std::vector<adodb::Reading>& ensuite, bool enStock)
{
    // After the name, the rows a row leads to (its country, region, article, title).
    static const char* const sql[NbTables] = {
        "SELECT Pay_Id, PayLib FROM Pays",
        "SELECT Ter_Id, TerLib, Pay_Id FROM Terroir",
        "SELECT Cat_Id, CatLib FROM Categ",
        "SELECT App_Id, AppLib, Pay_Id, Ter_Id FROM App",
        "SELECT Cru_Id, CruLib, Pay_Id, Art_Id, Tit_Id FROM Cru",
        "SELECT Mil_Id, MilLib FROM Mill",
        "SELECT Cnt_Id, CntLib FROM Cont",
        "SELECT Art_Id, ArtLib FROM Art",
        "SELECT Tit_Id, TitLib FROM Titre",
        "SELECT Cla_Id, ClaLib FROM Classement",
        "SELECT Cla_Id, ClaLib FROM Classement",
        "SELECT Fou_Id, FouNom FROM Fournisseur",
    };
    static const int kLiens[NbTables] = {0, 1, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0};
    // At most this many tables' rows kept (one owner's wines each).
    constexpr qsizetype kGardees = 32;
    const quint64 serie = gCnx->Serial();
    QHash<QString, Gardee>& gardees = Gardees();
    // The tables whose rows are not kept, each with the marks of its rows as
    // they are before they are read.
    struct ALire {
        Table t;
        QString cle;
        std::vector<quint64> marques;
    };
    std::vector<ALire> aLire;
    std::vector<adodb::Reading> lectures;
    for (Table t : tables) {
        m_listes[t].reset();
        QString texte = QLatin1String(sql[t]);
        QVariantList valeurs;
        if (t == Cru && proprietaire) {
            texte += QStringLiteral(" WHERE Cru_Id IN (SELECT Solde.Cru_Id FROM Solde WHERE Solde.Cli_Id = ?%1)")
                         .arg(enStock && gCnx->Has(adodb::Feature::SharedByUsers)
                                  ? QStringLiteral(" AND Solde.QtéCnt > 0")
                                  : QString());
            valeurs << *proprietaire;
        }
        // The rows kept until their table changes: a report made again reads
        // none of them. A name is converted when a row first shows it.
        const QString cle =
            texte + u'\x1f' + (proprietaire && t == Cru ? QString::number(*proprietaire) : QString());
        std::vector<quint64> marques = gCnx->KeptMarks(texte);
        if (const auto k = gardees.constFind(cle);
            !marques.empty() && k != gardees.cend() && k->serie == serie && k->marques == marques) {
            m_listes[t] = k->liste;
            continue;
        }
        aLire.push_back({t, cle, std::move(marques)});
        lectures.push_back({texte, valeurs});
    }
    // Their reads and the report's own after them sent together, where the
    // engine gains by it: one round trip to a server.
    std::vector<adodb::Reading> envoi = lectures;
    envoi.insert(envoi.end(), ensuite.begin(), ensuite.end());
    gCnx->ReadAhead(envoi);
    for (size_t i = 0; i < aLire.size(); ++i) {
        const Table t = aLire[i].t;
        auto l = std::make_shared<Liste>();
        qint64 plusGrand = 0;
        gCnx->Each(lectures[i].sql, lectures[i].params, [&](const adodb::Row& r) {
            l->ids.push_back(r.Int(0));
            l->stockes.push_back(r.Text(1));
            plusGrand = std::max(plusGrand, l->ids.back());
            std::array<qint64, 3> liens{kAucun, kAucun, kAucun};
            for (int c = 2; c < 2 + kLiens[t]; ++c)
                liens[size_t(c - 2)] = r.IsNull(c) ? kAucun : r.Int(c);
            l->liens.push_back(liens);
        });
        // Ids are mostly dense: found by their value, else through a hash.
        const bool dense = plusGrand < qint64(4 * l->ids.size() + 4096);
        if (dense)
            l->places.assign(size_t(plusGrand + 1), -1);
        for (size_t k = 0; k < l->ids.size(); ++k) {
            if (dense && l->ids[k] >= 0)
                l->places[size_t(l->ids[k])] = int32_t(k);
            else
                l->autres.insert(l->ids[k], int32_t(k));
        }
        l->noms.assign(l->ids.size(), QString());
        l->convertis.assign(l->ids.size(), false);
        m_listes[t] = l;
        if (!aLire[i].marques.empty()) {
            if (gardees.size() >= kGardees)
                gardees.clear();
            gardees.insert(aLire[i].cle, {serie, std::move(aLire[i].marques), std::move(l)});
        }
    }
}

std::vector<int32_t> RangsTextes(const std::vector<QString>& textes)
{
    // Each text's sort key made once, then compared as units.
    std::vector<std::u32string> cles;
    cles.reserve(textes.size());
    for (const QString& t : textes)
        cles.push_back(adodb::jetSortKey(t));
    std::vector<int32_t> ordre(textes.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::sort(ordre.begin(), ordre.end(),
              [&](int32_t a, int32_t b) { return cles[size_t(a)] < cles[size_t(b)]; });
    std::vector<int32_t> rangs(textes.size());
    int32_t r = 0;
    for (size_t k = 0; k < ordre.size(); ++k) {
        if (k > 0 && cles[size_t(ordre[k - 1])] != cles[size_t(ordre[k])])
            ++r;
        rangs[size_t(ordre[k])] = r;
    }
    return rangs;
}

}  // namespace etat
