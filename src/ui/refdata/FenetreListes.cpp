/*
 * Gives the list-entry windows their common behaviour around three lists: kinds in Lst1, entries
 * in Lst2 and their ids in the hidden Lst3. A derived window creates the controls, then calls
 * Relie, and fills texts, sizes and kinds as it loads. Choosing a kind goes through LitGenre, and
 * Recommence brings the window back to no kind. Lst2 and Lst3 must stay row for row in step, since
 * an id is found by its row.
 */
#include "ui/refdata/FenetreListes.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "platform/ui/Couleurs.h"
#include "db/access/Client.h"
#include "platform/ui/Twips.h"

FenetreListes::~FenetreListes()
{
    // The controls outlive the window's own part: their handlers must not run then.
    for (QObject* o : std::initializer_list<QObject*>{Lst1, Lst2, Valider, Fermer})
        if (o)
            o->disconnect(this);
}

QString FenetreListes::texte(const char* cle) const
{
    // With nom() equal to Fvadu3, "0140lab" is looked up as "Fvadu30140lab".
    return Lire_Lang(nom() + QLatin1String(cle));
}

QLabel* FenetreListes::Titre(const char* nom, int gauche, int haut, int largeur, int hauteur)
{
    auto* l = ui::NouveauControle<QLabel>(this, nom, gauche, haut, largeur, hauteur);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(ui::Police(QStringLiteral("Tahoma"), 14.25, true, true));
    ui::TextePropre(l, QColor(0xc0, 0, 0));
    return l;
}

void FenetreListes::CreeListeIds()
{
    Lst3 = new QListWidget(this);
    Lst3->setObjectName(QStringLiteral("Lst3"));
    Lst3->hide();
}

void FenetreListes::TextesListes()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Etiquette1->setText(texte("0140lab"));
    Etiquette2->setText(texte("0142lab"));
    Valider->setText(texte("0150btn"));
    Fermer->setText(texte("0090btn"));
    if (gInfoBulles) {
        Lst1->setToolTip(texte("0916tip"));
        Lst2->setToolTip(texte("0918tip"));
        Fermer->setToolTip(texte("0906tip"));
    }
}

void FenetreListes::Relie()
{
    SansChoixAuFocus(Lst1);
    SansChoixAuFocus(Lst2);
    connect(Lst1, &QListWidget::currentRowChanged, this, [this](int) { Lst1_Click(); });
    connect(Lst2, &QListWidget::currentRowChanged, this, [this](int r) {
        // Losing the current row also emits the signal, with -1, which is no choice of an entry.
        if (r >= 0)
            Lst2_Click();
    });
    connect(Valider, &QPushButton::clicked, this, [this] { Valider_Click(); });
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Fermer);
}

void FenetreListes::DimensionneListes(QWidget* titre)
{
    // Lst3 is kept out of the resizing since it is never shown.
    Dimensionne({Lst3}, {titre}, true);
}

void FenetreListes::ListeGenres()
{
    VideEntrees();
    RemplitGenres(Lst1, nom());
    m_genre = GenreListe::Aucun;
}

void FenetreListes::LitGenre()
{
    m_genre = GenreALigne(Lst1->currentRow());
    VideEntrees();
}

void FenetreListes::VideEntrees()
{
    // Lst3 has no handler, so blocking Lst2 is enough.
    const QSignalBlocker b(Lst2);
    Lst2->clear();
    Lst3->clear();
}

bool FenetreListes::EntreeChoisie(int& ligne, int32_t& id) const
{
    ligne = Lst2->currentRow();
    // Checked against Lst3, where the id is read; ligne is set even when the result is false.
    if (ligne < 0 || ligne >= Lst3->count())
        return false;
    id = Lst3->item(ligne)->text().toInt();
    return true;
}

void FenetreListes::Recommence()
{
    gModifBase = QStringLiteral("1");
    {
        // Without the blocker, dropping the row would run Lst1_Click; m_genre is therefore reset
        // by hand below.
        const QSignalBlocker b(Lst1);
        Lst1->setCurrentRow(-1);
    }
    m_genre = GenreListe::Aucun;
    Lst1->setFocus();
}
