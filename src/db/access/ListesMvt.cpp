/*
 * Turns rows of the Entree and Sortie tables into fixed-width text lines or sorted records. The
 * filters come from the global records gFournisseur, gClient and gSolde, or from the selection
 * passed in, so these must be set before the call. Where both tables are read, one loop serves
 * them with the same column order, and a letter or flag keeps the direction. Numbers are
 * zero-padded so that their text order follows their value.
 */
#include "db/access/ListesMvt.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Requete.h"
#include "db/access/Solde.h"
#include "platform/vb/Vb.h"

// The second comparison separates texts that differ only in case, so 0 means identical strings:
// "A" comes before "a", and both before "B".
int ListeTriee::Compare(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

void ListeTriee::AddItem(const QString& text, const QVariant&)
{
    // The binary search relies on texts being sorted already, so lines must enter through this
    // method although the member is public. The data argument is not kept.
    const auto pos = std::upper_bound(texts.begin(), texts.end(), text,
                                      [](const QString& a, const QString& b) { return Compare(a, b) < 0; });
    texts.insert(pos, text);
}

namespace {

QString JourNum(const QVariant& date)
{
    // The floor drops the time of day instead of letting the format round it up: 45123.75 gives
    // "45123".
    return vb::Format(static_cast<qint64>(std::floor(date.toDouble())), QStringLiteral("00000"));
}

QString Prix(const QVariant& prix)
{
    return vb::Format(prix.toDouble(), QStringLiteral("00000.00"));
}

// A stored text at its width: blank-padded, cut when longer.
QString Largeur(const QVariant& v, int largeur)
{
    return vb::Fixed(v.isNull() ? QString() : v.toString(), largeur);
}

}  // namespace

void ListeEntFou(ui::ListSink& liste)
{
    liste.Clear();
    const auto lignes = famille::Requete(QStringLiteral("SELECT QtéCnt, PrixUn, Date, MvE_Id FROM Entree "
                                                        "WHERE Fou_Id = ? AND Cli_Id = ? ORDER BY Date DESC"),
                                         {gFournisseur.Fou_Id, gClient.Cli_Id});
    for (const QVariantList& r : lignes) {
        const double prix = r[1].toDouble();
        // For example, 12 bottles at 7.5 on day 45123 with entry id 42 give "45123", "0000012",
        // "00007.50" and "00000042" joined. The price also travels as data because the text keeps
        // just two decimals.
        liste.AddItem(JourNum(r[2]) + vb::Format(r[0].toLongLong(), QStringLiteral("0000000")) + Prix(r[1]) +
                          vb::Format(r[3].toLongLong(), QStringLiteral("00000000")),
                      prix);
    }
}

void ListeHistoVin(ui::ListSink& liste, const Rec_Selection& sel)
{
    liste.Clear();
    int32_t dernierMil = 0, dernierCnt = 0;
    bool lu = false;
    for (const char* table : {"Entree", "Sortie"}) {
        const bool entree = table[0] == 'E';
        const QString id = entree ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id");
        // The left joins keep a movement whose vintage or container has no matching row; its label
        // is then blank at full width. Table and column names cannot be bound, so they are
        // inserted from the fixed literals above.
        QString sql =
            QStringLiteral("SELECT m.Date, m.Mil_Id, m.%1, m.Cnt_Id, Mill.MilLib, Cont.CntLAb FROM %2 m "
                           "LEFT JOIN Mill ON Mill.Mil_Id = m.Mil_Id "
                           "LEFT JOIN Cont ON Cont.Cnt_Id = m.Cnt_Id "
                           "WHERE m.App_Id = ? AND m.Cat_Id = ? AND m.Cru_Id = ? AND m.Cli_Id = ?")
                .arg(id, QLatin1String(table));
        QVariantList params{sel.App_Id, sel.Cat_Id, sel.Cru_Id, sel.Cli_Id};
        // The condition and its parameter are added together, so placeholders and values stay
        // equal in number: four without a vintage, five with one.
        if (sel.Mil_Id != -1) {
            sql += QStringLiteral(" AND m.Mil_Id = ?");
            params << sel.Mil_Id;
        }
        const QString genre = entree ? QStringLiteral("E") : QStringLiteral("S");
        for (const QVariantList& r : famille::Requete(sql, params)) {
            // A date past the run time's (written by another program) files at its end.
            const double date = std::clamp(r[0].toDouble(), vb::kPremiereDate, vb::kDerniereDate);
            // A date that is not a number is filed at the first date, since clamping does not
            // bring it into range.
            liste.AddItem(Largeur(r[4], 4) + Largeur(r[5], 8) +
                          vb::FormatDate(std::isnan(date) ? vb::kPremiereDate : date, QStringLiteral("yyyymmdd")) +
                          genre +
                          vb::Format(r[2].toLongLong(), QStringLiteral("0000000")));
            dernierMil = r[1].toInt();
            dernierCnt = r[3].toInt();
            lu = true;
        }
    }
    // Without any row the ids are still 0, and searching for them would needlessly move gMill and
    // gCont. Sortie is read second, so its last row prevails over any entry.
    if (lu) {
        gMill.Mil_Id = dernierMil;
        Mill_FindById(gMill);
        gCont.Cnt_Id = dernierCnt;
        Cont_FindById(gCont);
    }
}

namespace {

// Movements of the stock line gSolde, entries first: date, quantity, price, id.
template <class F> void MouvementsSolde(F&& ligne)
{
    for (const char* table : {"Entree", "Sortie"}) {
        const bool entree = table[0] == 'E';
        const QString sql =
            QStringLiteral(
                "SELECT QtéCnt, PrixUn, Date, %1 FROM %2 WHERE App_Id = ? AND Cat_Id = ? AND Cru_Id = ? "
                "AND Mil_Id = ? AND Cli_Id = ? AND Cnt_Id = ?")
                .arg(entree ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id"), QLatin1String(table));
        // Callers index the row by position: 0 quantity, 1 unit price, 2 date, 3 movement id, the
        // same for both tables.
        for (const QVariantList& r : famille::Requete(sql, {gSolde.App_Id, gSolde.Cat_Id, gSolde.Cru_Id,
                                                            gSolde.Mil_Id, gSolde.Cli_Id, gSolde.Cnt_Id}))
            ligne(entree ? QStringLiteral("E") : QStringLiteral("S"), r);
    }
}

}  // namespace

void ListeMvtDates(ui::ListSink& liste)
{
    liste.Clear();
    MouvementsSolde([&](const QString& genre, const QVariantList& r) {
        liste.AddItem(vb::FormatDate(r[2].toDouble(), QStringLiteral("yyyymmdd")) + genre +
                      vb::Format(r[3].toLongLong(), QStringLiteral("00000000")));
    });
}

std::vector<MouvementDetail> ListeMvtDetail()
{
    std::vector<MouvementDetail> r;
    MouvementsSolde([&](const QString& genre, const QVariantList& l) {
        r.push_back({int32_t(std::floor(l[2].toDouble())), genre == QLatin1String("E"), l[0].toInt(),
                     l[1].toDouble()});
    });
    std::stable_sort(r.begin(), r.end(), [](const MouvementDetail& a, const MouvementDetail& b) {
        // Negating entree puts entries first, as false sorts before true: on one day an entry of
        // 12 precedes an exit of 6. All four fields are in the key, so the order in which the
        // database returned the rows does not affect a comparison of two results.
        return std::tuple(a.jour, !a.entree, a.quantite, a.prix) < std::tuple(b.jour, !b.entree, b.quantite, b.prix);
    });
    return r;
}
