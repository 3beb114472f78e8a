#include "ui/main/Activation.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/AdresseCave.h"

EtatsFvadu1 EtatsFvadu1::Tous()
{
    EtatsFvadu1 e;
    for (auto& g : e.item)
        g.fill(true);
    e.entete.fill(true);
    e.bouton.fill(true);
    return e;
}

EtatsFvadu1 EtatsActivation(const DonneesActivation& d, EtatsFvadu1 e)
{
    auto items = [&e](int g, int de, int a, bool v) {
        for (int i = de; i <= a; ++i)
            e.item[g][i] = v;
    };
    auto boutons = [&e](int de, int a, bool v) {
        for (int i = de; i <= a; ++i)
            e.bouton[i] = v;
    };
    const ComptesTables& nb = d.nb;
    const bool chemin = !d.ficPath.isEmpty();
    // Users and groups, who is there and a change of user make sense where
    // the cellar's accounts are in use, or it lies on a share.
    const bool comptes = d.reseau || d.comptes;
    const bool administrateurComptes = comptes && d.administrateur;
    const bool compte = d.cliId > 0 && nb.Client > 0;
    const bool stock = nb.Solde > 0;
    const bool reference = nb.Categ > 0 || nb.App > 0 || nb.Cru > 0 || nb.Titre > 0 || nb.Art > 0 ||
                           nb.Cont > 0 || nb.Cond > 0 || nb.Mill > 0 || nb.Fournisseur > 0 ||
                           nb.TypFou > 0 || nb.Terroir > 0 || nb.Classement > 0;
    const bool jet = d.nomBase.right(3).toUpper() == QLatin1String("MDB") || !adodb::AddressHas(d.nomBase, adodb::Feature::LocalFile);
    // A file that is not a data file (a backup) is only looked at, whatever the rights.
    const bool ecriture = (d.droits == QLatin1String("ALL") || d.droits == QLatin1String("ECR")) && jet;

    e.item[1][8] = false;
    e.entete[3] = false;
    items(3, 5, 11, false);
    e.entete[2] = e.entete[4] = false;
    e.item[1][4] = e.item[1][5] = false;
    for (int i : {0, 1, 2, 4, 5, 6})
        e.item[2][i] = false;
    items(4, 0, 5, false);
    for (int i : {0, 3, 4, 5, 6})
        e.item[5][i] = false;
    e.item[1][0] = chemin;

    if (administrateurComptes)
        e.item[5][0] = true;

    if (!compte) {
        boutons(0, 5, false);
    } else {
        e.bouton[5] = true;
        e.entete[2] = true;
        e.item[2][0] = true;
        if (nb.TypMet > 0)
            e.item[2][4] = true;
        e.item[5][6] = true;
        if (!stock) {
            boutons(1, 5, false);
            if (reference)
                e.item[5][3] = e.item[5][4] = true;
        } else {
            e.item[2][1] = e.entete[3] = e.item[1][4] = e.item[2][2] = true;
            if (nb.Met > 0)
                e.item[2][5] = true;
            e.item[2][6] = true;
            items(3, 5, 8, true);
            if (nb.Sortie > 0)
                e.item[3][9] = e.item[3][10] = true;
            e.item[3][11] = e.item[4][0] = true;
            if (nb.Rng > 0)
                e.item[4][1] = true;
            if (nb.Fournisseur > 0)
                e.item[4][2] = true;
            e.item[4][3] = true;
            if (nb.CruMet > 0)
                e.item[4][4] = true;
            if (nb.Deg > 0)
                e.item[4][5] = true;
            items(5, 3, 5, true);
            boutons(0, 5, true);
        }
    }

    if (nb.Pays > 0) {
        e.entete[5] = true;
        if (nb.Terroir > 0 && nb.App > 0)
            e.item[5][5] = true;
    }

    if (!jet) {
        e.entete[5] = e.entete[2] = false;
        e.item[1][4] = e.item[1][6] = false;
        e.bouton[0] = e.bouton[1] = false;
    } else if (stock) {
        e.item[1][4] = e.item[1][6] = e.entete[5] = true;
        if (e.item[2][0] || e.item[2][1] || e.item[2][2])
            e.entete[2] = true;
        for (int i = 0; i <= 5; ++i)
            if (e.item[4][i])
                e.entete[4] = true;
    }

    if (d.plan && compte) {
        e.item[1][5] = true;
        if (nb.Rng > 0)
            e.item[4][1] = true;
    }

    if (!ecriture) {
        for (int i : {1, 4, 5, 6})
            e.item[1][i] = false;
        e.entete[6] = e.entete[2] = false;
        e.entete[5] = true;
        for (int i : {0, 3, 4, 5, 6, 7})
            e.item[5][i] = false;
        e.bouton[0] = e.bouton[1] = false;
    }

    e.item[1][3] = true;

    if (d.droits == QLatin1String("ECR"))
        e.item[1][1] = e.item[1][2] = e.bouton[6] = e.entete[4] = e.entete[6] = true;
    if (d.droits == QLatin1String("ALL"))
        e.item[1][1] = e.item[1][2] = e.bouton[6] = e.entete[6] = true;

    e.item[5][7] = false;
    e.item[5][2] = e.item[5][1] = true;
    if (d.droits == QLatin1String("ALL")) {
        e.item[5][7] = true;
        // Every right: nobody to tell of nor to change from, but where the cellar keeps its own accounts.
        e.item[5][2] = e.item[5][1] = comptes;
    }

    if (d.droits == QLatin1String("ADM")) {
        for (int i : {0, 2, 3, 6})
            e.item[1][i] = false;
        e.entete[3] = e.entete[4] = false;
        e.item[4][1] = false;
        boutons(2, 6, false);
        e.entete[5] = true;
        e.item[5][0] = e.item[5][7] = true;
        for (int i : {3, 4, 5, 6})
            e.item[5][i] = false;
        e.item[2][2] = false;
    }

    // Compacting rewrites the file: not a backup's. A server cellar's is the
    // server's maintenance; its backup a cellar file copied from it.
    if (!jet)
        e.item[5][7] = false;

    // The import is reachable wherever entries may be written; an empty
    // cellar starts with a purchase.
    e.item[1][8] = ecriture && jet && compte;
    if (ecriture && jet && compte && !stock)
        e.bouton[0] = true;

    // A command whose tables the workgroup's rights forbid is not offered.
    auto interdite = [&d](const char* table) {
        return d.tablesInterdites.contains(QLatin1String(table), Qt::CaseInsensitive);
    };
    if (interdite("Entree") || interdite("Solde")) {
        e.item[2][0] = e.item[1][8] = false;
        e.bouton[0] = false;
    }
    if (interdite("Sortie") || interdite("Solde")) {
        e.item[2][1] = false;
        e.bouton[1] = false;
    }
    if (interdite("Solde") || (interdite("Entree") && interdite("Sortie")))
        e.item[2][2] = false;
    const std::pair<std::pair<int, int>, const char*> tableDe[] = {
        {{2, 4}, "Met"}, {{2, 5}, "CruMet"}, {{2, 6}, "Deg"},   {{1, 4}, "Etiquet"},
        {{1, 5}, "Rng"}, {{1, 5}, "RDt"},    {{5, 6}, "Devise"}};
    for (const auto& [item, table] : tableDe)
        if (interdite(table))
            e.item[item.first][item.second] = false;

    if (!d.ouverte) {
        static const std::pair<int, int> sansCave[] = {{1, 1}, {1, 2}, {1, 3}, {1, 7}, {5, 8}, {6, 0},
                                                       {6, 1}, {7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}};
        for (int g = 1; g <= 7; ++g)
            for (int i = 0; i < 12; ++i)
                e.item[g][i] = std::find(std::begin(sansCave), std::end(sansCave), std::pair(g, i)) !=
                               std::end(sansCave);
        for (int g = 1; g <= 7; ++g)
            e.entete[g] = g == 1 || g == 5 || g == 6 || g == 7;
        boutons(0, 5, false);
        e.bouton[6] = e.bouton[7] = true;
    }
    // A cellar on a server opens when a cellar file may.
    e.item[1][9] = e.item[1][2];
    // The open cellar is copied to a server (a backup too: that restores it),
    // and a server's to a file, by its administrators.
    const bool administrateur = d.droits == QLatin1String("ALL") || d.droits == QLatin1String("ADM");
    e.item[1][10] = d.ouverte && chemin && administrateur;
    e.item[1][11] = e.item[1][10] && !adodb::AddressHas(d.ficPath, adodb::Feature::LocalFile);
    return e;
}
