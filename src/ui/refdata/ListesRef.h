#pragma once
// The sixteen reference lists of the list-entry windows: their order, their
// language keys, their entries, and whether anything still refers to an entry.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>
#include <cstdint>

// By position in the kind list (1 first); racks only with the rack option.
enum class GenreListe {
    Aucun = 0,
    Pays,
    Terroir,
    Categ,
    App,
    Titre,
    Art,
    Cru,
    Mill,
    Cont,
    Fournisseur,
    TypFou,
    Met,
    TypMet,
    Classement,
    Recette,
    Rng,
};

// Number of kinds offered: 16 with the rack option, 15 without.
int NbGenres();
// The kind's text in a window's section ("Fvadu3", "Fvadu32").
QString TexteGenre(const QString& section, GenreListe g);
// The kind at a row of the kind list (0 first); Aucun out of range.
GenreListe GenreALigne(int ligne);

// The entries of a kind in the table's label order, as their records hold
// them (blank-padded), with their row ids at the same positions. Racks: only
// those of the current owner; recipes: the dishes.
void ListeEntrees(GenreListe g, QStringList& libelles, QList<int32_t>& ids);

// Reads the kind's table again (rows added or removed by another user).
void RelitGenre(GenreListe g);
// Table of a kind ("Pays"); empty for recipes.
QString TableGenre(GenreListe g);
// True while any row of any table, of any owner, refers to the entry. The
// classification links of a wine key are not counted (they go with the entry),
// except for a classification itself.
bool EntreeUtilisee(GenreListe g, int32_t id);

class QAbstractItemView;
class QListWidget;
// The kind list of a window: the kinds' texts of its section, none chosen.
void RemplitGenres(QListWidget* lst1, const QString& section);
// The entries of a kind into the visible list and their ids into the hidden one.
void RemplitEntrees(GenreListe g, QListWidget* lst2, QListWidget* lst3);
// Chooses a row from code; the list's choice handler runs even when the row
// was already the current one.
void Choisit(QListWidget* liste, int ligne);
// A list without a chosen row keeps none when it gets the focus: the view
// would otherwise make its first row current, which runs its choice handler
// as if the user had chosen it.
void SansChoixAuFocus(QAbstractItemView* liste);

// True when another entry of the kind's table (not id) already holds the label
// within the columns of the table's unique key, taken from entry id.
bool LibelleDejaPris(GenreListe g, int32_t id, const QString& libelle);
