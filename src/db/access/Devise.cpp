/*
 * Stores currency rows and works out which row of a code applies on a given date. The first half
 * moves, finds and writes through the shared state gEtatDevise. The second half mostly works on a
 * vector of rows, normally from Devise_Toutes, and compares dates as "yyyymmdd" text made uniform
 * by Devise_DateCle. Overloads without a vector read the whole table first, so a caller with many
 * lookups does better to load the rows once and pass them.
 */
#include "db/access/Devise.h"

#include <algorithm>

#include "db/TableSet.h"
#include "db/access/Famille.h"

Rec_EtatTable gEtatDevise;
Rec_Devise gDevise;
Rec_Devise gDeviseCli;

namespace {

// Rows in the order of their ids.
const QString kSourceDevise = QStringLiteral("SELECT * FROM Devise;");

// Also given to famille::Fusionne, so loading, writing and merging work from one list of columns.
const Champs<Rec_Devise>& champsDevise()
{
    static const Champs<Rec_Devise> c = {
        {"Dev_Id", &Rec_Devise::Dev_Id, Stockage::RowId},
        {"DevLib", &Rec_Devise::DevLib},
        {"DevCod", &Rec_Devise::DevCod},
        {"Taux", &Rec_Devise::Taux},
        {"Decim", &Rec_Devise::Decim},
        {"DatEff", &Rec_Devise::DatEff},
        {"DevMaj", &Rec_Devise::DevMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Devise_Open()
{
    famille::Open(gEtatDevise, kSourceDevise);
}
void Devise_Close()
{
    famille::Close(gEtatDevise);
}

void Devise_LoadBuffer(Rec_Devise& r)
{
    famille::LoadBuffer(gEtatDevise, r, champsDevise());
    // A date of effect never written reads as "0".
    if (gEtatDevise.Fin == 0 && gEtatDevise.Rs->Fields(QStringLiteral("DatEff")).IsNull())
        r.DatEff = QStringLiteral("0");
}

void Devise_MoveFirst(Rec_Devise& r)
{
    famille::MoveFirst(gEtatDevise, kSourceDevise);
    Devise_LoadBuffer(r);
}

void Devise_MoveNext(Rec_Devise& r)
{
    famille::MoveNext(gEtatDevise, kSourceDevise);
    Devise_LoadBuffer(r);
}

std::vector<Rec_Devise> Devise_Toutes()
{
    return famille::Parcourt(gEtatDevise, Devise_MoveFirst, Devise_MoveNext,
                             [](const Rec_Devise&) { return true; });
}

void Devise_FindById(Rec_Devise& r)
{
    famille::Find(gEtatDevise, kSourceDevise, {{QStringLiteral("Dev_Id"), r.Dev_Id}});
    Devise_LoadBuffer(r);
}

// Looks at the code alone. Where a code has several rows, use Devise_EnVigueur to choose by date.
void Devise_FindByCod(Rec_Devise& r)
{
    famille::Find(gEtatDevise, kSourceDevise, {{QStringLiteral("DevCod"), r.DevCod.str()}});
    Devise_LoadBuffer(r);
}

void Devise_AddNew(Rec_Devise& r)
{
    famille::Open(gEtatDevise, kSourceDevise);
    gEtatDevise.Rs->AddNew();
    famille::EcritChamps(gEtatDevise, r, champsDevise());
    gEtatDevise.Rs->Update();
    // Reload the row just inserted, not another row of the same code.
    r.Dev_Id = famille::Entier(*gEtatDevise.Rs, "Dev_Id");
    NoteEcriture(gEtatDevise);
    // The row went in through the recordset's own Update, so the count is raised here; the Requery
    // then brings the row into the set before it is found by its id.
    ++gEtatDevise.Nb;
    gEtatDevise.Rs->Requery();
    Devise_FindById(r);
    gModifBase = QStringLiteral("1");
}

// Writes to the bookmarked row, whatever r.Dev_Id says, and does not open the table itself as
// Devise_AddNew does. The record is not reloaded afterwards.
void Devise_Update(Rec_Devise& r)
{
    famille::PositionneSignet(gEtatDevise);
    famille::EcritChamps(gEtatDevise, r, champsDevise());
    gEtatDevise.Rs->Update();
    NoteEcriture(gEtatDevise);
    gEtatDevise.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

QStringList Devise_Fusionne(Rec_Devise& lue, const Rec_Devise& fenetre, Rec_Devise& stocke)
{
    return famille::Fusionne(lue, fenetre, stocke, champsDevise());
}

QString Devise_DateCle(const Rec_Devise& r)
{
    const QString d = r.DatEff.str().trimmed();
    // "0" fails on its length and "00000000" by name, so both give an empty key, as a blank does;
    // "20240115" comes back unchanged.
    if (d.size() != 8 || d == QLatin1String("00000000"))
        return {};
    for (const QChar c : d)
        if (!c.isDigit())
            return {};
    return d;
}

std::optional<Rec_Devise> Devise_EnVigueur(const std::vector<Rec_Devise>& devises, const QString& code,
                                           const QString& date)
{
    const QString cherche = code.trimmed();
    // Every stored price is in the reference currency (the first row made):
    // its code is always that row, at 1, whatever other rows carry it.
    const auto reference = std::min_element(devises.begin(), devises.end(), [](const Rec_Devise& a, const Rec_Devise& b) {
        return a.Dev_Id < b.Dev_Id;
    });
    // The test against end() covers an empty list, where there is no reference row to read. This
    // return comes before any date is looked at.
    if (reference != devises.end() && reference->DevCod.str().trimmed().compare(cherche, Qt::CaseInsensitive) == 0)
        return *reference;
    const Rec_Devise* avant = nullptr;  // the latest on or before the date
    const Rec_Devise* apres = nullptr;  // the earliest after it
    for (const Rec_Devise& d : devises) {
        if (d.DevCod.str().trimmed().compare(cherche, Qt::CaseInsensitive) != 0)
            continue;
        const QString cle = Devise_DateCle(d);
        // Text order is date order for "yyyymmdd", and an empty key sorts before every date, so an
        // undated row always qualifies here. With rows dated 20200101 and 20230601, the date
        // 20221231 leaves the first in avant and the second in apres.
        if (cle <= date) {
            // Of two rows of one date, the later made.
            if (!avant || cle > Devise_DateCle(*avant) ||
                (cle == Devise_DateCle(*avant) && d.Dev_Id > avant->Dev_Id))
                avant = &d;
        } else if (!apres || cle < Devise_DateCle(*apres)) {
            // Used only when nothing precedes the date: for 20190101 and the same two rows,
            // 20200101 is returned. Of two rows of one date, the first in the list stays.
            apres = &d;
        }
    }
    if (avant)
        return *avant;
    if (apres)
        return *apres;
    return std::nullopt;
}

std::optional<Rec_Devise> Devise_EnVigueur(const QString& code, const QString& date)
{
    return Devise_EnVigueur(Devise_Toutes(), code, date);
}

Rec_Devise Devise_CliEnVigueur(const std::vector<Rec_Devise>& devises, const Rec_Devise& cli,
                               const QString& date)
{
    const auto ligne = std::find_if(devises.begin(), devises.end(),
                                    [&cli](const Rec_Devise& d) { return d.Dev_Id == cli.Dev_Id; });
    if (cli.Dev_Id == 0 || ligne == devises.end())
        return cli;
    // The code comes from the stored row, not from cli, whose own code may differ. If cli is row 5
    // and row 8 has the same code with a later date already reached, row 8 is returned, provided
    // row 5 is not the reference.
    const std::optional<Rec_Devise> r = Devise_EnVigueur(devises, ligne->DevCod.str(), date);
    // When the row in effect is the owner's own, cli itself is returned, with the values the
    // caller holds rather than the stored ones.
    return !r || r->Dev_Id == cli.Dev_Id ? cli : *r;
}

Rec_Devise Devise_CliEnVigueur(const Rec_Devise& cli, const QString& date)
{
    // An id of 0 would come back unchanged anyway; testing it here saves reading the table.
    return cli.Dev_Id == 0 ? cli : Devise_CliEnVigueur(Devise_Toutes(), cli, date);
}

bool Devise_CodeRepete(const std::vector<Rec_Devise>& devises, const Rec_Devise& r)
{
    const QString code = r.DevCod.str().trimmed();
    return std::any_of(devises.begin(), devises.end(), [&](const Rec_Devise& d) {
        // The id test keeps a row from counting as its own duplicate. Codes match without regard
        // to case or outer spaces, as in Devise_EnVigueur.
        return d.Dev_Id != r.Dev_Id && d.DevCod.str().trimmed().compare(code, Qt::CaseInsensitive) == 0;
    });
}

QString Devise_DateAffichee(const QString& datEff, const QString& ordre)
{
    Rec_Devise r;
    // A temporary record lets Devise_DateCle judge the text, so what counts as undated is the same
    // here as in the comparisons.
    r.DatEff = datEff;
    const QString d = Devise_DateCle(r).isEmpty() ? QStringLiteral("00000000") : Devise_DateCle(r);
    // "20240315" gives 03/15/2024 for "U" and 15/03/2024 for any other order.
    return ordre == QLatin1String("U") ? d.mid(4, 2) + u'/' + d.mid(6, 2) + u'/' + d.left(4)
                                       : d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4);
}

QString Devise_EntreeModele()
{
    // Gives "WWW 00/00/0000": three wide letters for the three characters of DevCod, then an
    // undated row's date, which reads the same in either order.
    return QStringLiteral("WWW ") + Devise_DateAffichee({}, QStringLiteral("E"));
}
