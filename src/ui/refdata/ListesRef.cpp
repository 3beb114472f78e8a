/*
 * Fills the list boxes of the reference-data windows and answers questions about their entries.
 * The GenreListe value is the index into two parallel tables, kGenres for language keys and table
 * names and the array of table states in RelitGenre. A row of the kind list becomes a GenreListe
 * through GenreALigne, ListeEntrees walks that kind's table into labels and ids, and
 * RemplitEntrees puts these into two lists that match row by row. The walk moves the table's
 * shared global state and leaves it at the end of the rows.
 */
#include "ui/refdata/ListesRef.h"

#include "base/Langue.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "db/Schema.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Presence.h"
#include "db/access/Rng.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"

#include <QtCore/QEvent>
#include <QtWidgets/QListWidget>

namespace {

struct Genre {
    const char* numero;  // of the kind's language key
    // Empty for a kind without a table of its own, which makes EntreeUtilisee answer false at
    // once.
    const char* table;
};

// Indexed by int(GenreListe), so the rows must stay in the order of the enum: row 0 stands for
// Aucun, row 15 for Recette, which has a text but no table name, and row 16 for Rng.
const Genre kGenres[] = {
    {"", ""},
    {"1992", "Pays"},        {"0786", "Terroir"},     {"0058", "Categ"},  {"0060", "App"},
    {"0062", "Titre"},       {"0066", "Art"},         {"0064", "Cru"},    {"0070", "Mill"},
    {"0068", "Cont"},        {"0754", "Fournisseur"}, {"0756", "TypFou"}, {"1410", "Met"},
    {"1412", "TypMet"},      {"0788", "Classement"},  {"1460", ""},       {"0078", "Rng"},
};

// Walks a family from its first row; garde: whether a row is listed.
template <class Rec, class Premier, class Suivant, class Lib, class Id>
void Parcours(Rec_EtatTable& etat, Premier premier, Suivant suivant, Lib lib, Id id, QStringList& libelles,
              QList<int32_t>& ids, bool (*garde)(const Rec&) = nullptr)
{
    Rec r;
    // The state passed in must be the one that premier and suivant update, since its Fin alone
    // ends the loop. With no rows Fin is already set after premier and nothing is listed.
    for (premier(r); etat.Fin == 0; suivant(r)) {
        // The continue still runs suivant, so a rejected row is stepped over and the walk goes on.
        if (garde && !garde(r))
            continue;
        // Label and id are appended together, which keeps both lists at the same positions.
        libelles << lib(r);
        ids << id(r);
    }
}

}  // namespace

// Rng is the last kind of the enum, so leaving it out without gPlan shifts no other row.
int NbGenres()
{
    return gPlan ? 16 : 15;
}

QString TexteGenre(const QString& section, GenreListe g)
{
    // For section "Fvadu3" and Pays the key is "Fvadu31992lst".
    return Lire_Lang(section + QLatin1String(kGenres[int(g)].numero) + QLatin1String("lst"));
}

GenreListe GenreALigne(int ligne)
{
    // Rows count from 0 and kinds from 1: row 0 gives Pays, and row 15 gives Rng only when gPlan
    // is set. Row -1, a list without a choice, gives Aucun.
    return ligne >= 0 && ligne < NbGenres() ? GenreListe(ligne + 1) : GenreListe::Aucun;
}

void RelitGenre(GenreListe g)
{
    // Same order as the enum. Recette, at index 15, shares the state of Met because its entries
    // are the dishes; Aucun has none.
    Rec_EtatTable* const etats[] = {nullptr,           &gEtatPays,     &gEtatTerroir, &gEtatCateg,
                                    &gEtatApp,         &gEtatTitre,    &gEtatArt,     &gEtatCru,
                                    &gEtatMill,        &gEtatCont,     &gEtatFournisseur, &gEtatTypFou,
                                    &gEtatMet,         &gEtatTypMet,   &gEtatClassement,  &gEtatMet,
                                    &gEtatRng};
    Rec_EtatTable* e = etats[int(g)];
    // A table that has no record set yet, or a closed one, is left alone.
    if (e && e->Rs && e->Ouvert)
        e->Rs->Requery();
}

QString TableGenre(GenreListe g)
{
    return QLatin1String(kGenres[int(g)].table);
}

void ListeEntrees(GenreListe g, QStringList& l, QList<int32_t>& ids)
{
    // Cleared before the switch, so Aucun yields two empty lists and not the entries of an earlier
    // call.
    l.clear();
    ids.clear();
    switch (g) {
    case GenreListe::Pays:
        Parcours<Rec_Pays>(gEtatPays, Pays_MoveFirst, Pays_MoveNext, [](auto& r) { return r.PayLib.str(); },
                           [](auto& r) { return r.Pay_Id; }, l, ids);
        break;
    case GenreListe::Terroir:
        Parcours<Rec_Terroir>(gEtatTerroir, Terroir_MoveFirst, Terroir_MoveNext,
                              [](auto& r) { return r.TerLib.str(); }, [](auto& r) { return r.Ter_Id; }, l, ids);
        break;
    case GenreListe::Categ:
        Parcours<Rec_Categ>(gEtatCateg, Categ_MoveFirst, Categ_MoveNext, [](auto& r) { return r.CatLib.str(); },
                            [](auto& r) { return r.Cat_Id; }, l, ids);
        break;
    case GenreListe::App:
        Parcours<Rec_App>(gEtatApp, App_MoveFirst, App_MoveNext, [](auto& r) { return r.AppLib.str(); },
                          [](auto& r) { return r.App_Id; }, l, ids);
        break;
    case GenreListe::Titre:
        Parcours<Rec_Titre>(gEtatTitre, Titre_MoveFirst, Titre_MoveNext, [](auto& r) { return r.TitLib.str(); },
                            [](auto& r) { return r.Tit_Id; }, l, ids);
        break;
    case GenreListe::Art:
        Parcours<Rec_Art>(gEtatArt, Art_MoveFirst, Art_MoveNext, [](auto& r) { return r.ArtLib.str(); },
                          [](auto& r) { return r.Art_Id; }, l, ids);
        break;
    case GenreListe::Cru:
        Parcours<Rec_Cru>(gEtatCru, Cru_MoveFirst, Cru_MoveNext, [](auto& r) { return r.CruLib.str(); },
                          [](auto& r) { return r.Cru_Id; }, l, ids);
        break;
    case GenreListe::Mill:
        Parcours<Rec_Mill>(gEtatMill, Mill_MoveFirst, Mill_MoveNext, [](auto& r) { return r.MilLib.str(); },
                           [](auto& r) { return r.Mil_Id; }, l, ids);
        break;
    case GenreListe::Cont:
        Parcours<Rec_Cont>(gEtatCont, Cont_MoveFirst, Cont_MoveNext, [](auto& r) { return r.CntLib.str(); },
                           [](auto& r) { return r.Cnt_Id; }, l, ids);
        break;
    case GenreListe::Fournisseur:
        Parcours<Rec_Fournisseur>(gEtatFournisseur, Fournisseur_MoveFirst, Fournisseur_MoveNext,
                                  [](auto& r) { return r.FouNom.str(); }, [](auto& r) { return r.Fou_Id; }, l,
                                  ids);
        break;
    case GenreListe::TypFou:
        Parcours<Rec_TypFou>(gEtatTypFou, TypFou_MoveFirst, TypFou_MoveNext,
                             [](auto& r) { return r.TFoLib.str(); }, [](auto& r) { return r.TFo_Id; }, l, ids);
        break;
    case GenreListe::Met:
    case GenreListe::Recette:
        Parcours<Rec_Met>(gEtatMet, Met_MoveFirst, Met_MoveNext, [](auto& r) { return r.MetLib.str(); },
                          [](auto& r) { return r.Met_Id; }, l, ids);
        break;
    case GenreListe::TypMet:
        Parcours<Rec_TypMet>(gEtatTypMet, TypMet_MoveFirst, TypMet_MoveNext,
                             [](auto& r) { return r.TMtLib.str(); }, [](auto& r) { return r.TMt_Id; }, l, ids);
        break;
    case GenreListe::Classement:
        Parcours<Rec_Classement>(gEtatClassement, Classement_MoveFirst, Classement_MoveNext,
                                 [](auto& r) { return r.ClaLib.str(); }, [](auto& r) { return r.Cla_Id; }, l,
                                 ids);
        break;
    case GenreListe::Rng:
        // The two moves are wrapped because they take a second argument here. The filter keeps the
        // rows whose Cli_Id is that of gClient at the time of the walk; the + turns the lambda
        // into the plain function pointer that garde is.
        Parcours<Rec_Rng>(
            gEtatRng, [](Rec_Rng& r) { Rng_MoveFirst(r, false); }, [](Rec_Rng& r) { Rng_MoveNext(r, false); },
            [](auto& r) { return r.Nom.str(); }, [](auto& r) { return r.Rng_Id; }, l, ids,
            +[](const Rec_Rng& r) { return r.Cli_Id == gClient.Cli_Id; });
        break;
    case GenreListe::Aucun:
        break;
    }
}

// Goes through the columns that the schema lists as referring to the kind's table and stops at the
// first one holding the id.
bool EntreeUtilisee(GenreListe g, int32_t id)
{
    const QString table = TableGenre(g);
    if (table.isEmpty())
        return false;
    for (const db::ReferenceDef& k : db::referencesTo(table)) {
        // An entry whose only references lie in ClaVin therefore counts as unused, unless it is a
        // classification.
        if (k.table == QLatin1String("ClaVin") && g != GenreListe::Classement)
            continue;
        if (ValeurPresente(k.table, k.column, id))
            return true;
    }
    return false;
}

void RemplitGenres(QListWidget* lst1, const QString& section)
{
    // Clearing and filling can change the current row; blocked signals keep the choice handler
    // from running on a half-filled list.
    const QSignalBlocker bloque(lst1);
    lst1->clear();
    for (int i = 0; i < NbGenres(); ++i)
        lst1->addItem(TexteGenre(section, GenreListe(i + 1)));
    lst1->setCurrentRow(-1);
}

// Shows the rows as the table state holds them; to see another user's changes, RelitGenre has to
// run first.
void RemplitEntrees(GenreListe g, QListWidget* lst2, QListWidget* lst3)
{
    QStringList libelles;
    QList<int32_t> ids;
    ListeEntrees(g, libelles, ids);
    const QSignalBlocker b2(lst2);
    const QSignalBlocker b3(lst3);
    lst2->clear();
    lst3->clear();
    lst2->addItems(libelles);
    // Row n of lst3 holds the id of row n of lst2, so neither list may be sorted or edited alone.
    for (int32_t id : ids)
        lst3->addItem(QString::number(id));
    lst2->setCurrentRow(-1);
}

namespace {
// Stops the focus-in event of a view without a current index before the view handles it; a view
// with a current index gets the event as usual.
class FiltreFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            if (auto* v = qobject_cast<QAbstractItemView*>(o); v && !v->currentIndex().isValid()) {
                // The view's own handler, which would repaint it, is skipped, so the repaint is
                // asked for here.
                v->viewport()->update();
                return true;
            }
        return false;
    }
};
}  // namespace

void SansChoixAuFocus(QAbstractItemView* liste)
{
    // The list is the filter's parent and deletes it along with itself.
    liste->installEventFilter(new FiltreFocus(liste));
}

void Choisit(QListWidget* liste, int ligne)
{
    // setCurrentRow emits nothing when the row stays the same, so the signal is sent by hand. Row
    // -1 is excluded: clearing a list that has no choice runs no handler.
    if (liste->currentRow() == ligne && ligne >= 0)
        emit liste->currentRowChanged(ligne);
    else
        liste->setCurrentRow(ligne);
}

bool LibelleDejaPris(GenreListe g, int32_t id, const QString& libelle)
{
    return Libelle_DejaPris(TableGenre(g), id, libelle);
}
