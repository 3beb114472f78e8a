#include <gtest/gtest.h>

#include "ui/main/Activation.h"

namespace {

struct AttenduActivation {
    int g, i;  // item g.i, or header g with i = -1, or button i with g = 0
    bool actif;
};

DonneesActivation donnees(const char* droits, const char* base, bool stock)
{
    DonneesActivation d;
    d.droits = QString::fromLatin1(droits);
    d.ficPath = QStringLiteral("/caves/") + QString::fromLatin1(base);
    d.nomBase = QString::fromLatin1(base);
    d.cliId = 1;
    d.nb.Client = 1;
    d.nb.Solde = stock ? 12 : 0;
    d.nb.Pays = d.nb.Terroir = d.nb.App = stock ? 3 : 0;
    d.plan = true;
    return d;
}

TEST(Activation, RulesFollowRightsDatabaseAndContents)
{
    DonneesActivation tout = donnees("ALL", "cave.mdb", true);
    tout.nb.Rng = tout.nb.Sortie = tout.nb.Met = tout.nb.Fournisseur = tout.nb.CruMet = tout.nb.Deg = 2;
    DonneesActivation neuve = donnees("ALL", "neuve.mdb", false);
    neuve.nb.Categ = 1;
    DonneesActivation copie = donnees("ALL", "cave.MBk", true);
    DonneesActivation lecteur = donnees("LEC", "cave.mdb", true);
    DonneesActivation admin = donnees("ADM", "cave.mdb", true);
    DonneesActivation redacteur = donnees("ECR", "cave.mdb", false);
    DonneesActivation sansCompte = donnees("ALL", "cave.mdb", true);
    sansCompte.cliId = 0;
    DonneesActivation fermee = tout;
    fermee.ouverte = false;

    struct Cas {
        const char* quoi;
        DonneesActivation d;
        std::vector<AttenduActivation> attendu;
    } cas[] = {
        {"all rights, stock and racks", tout,
         {{0, 0, true}, {0, 1, true}, {0, 5, true}, {0, 6, true}, {2, -1, true}, {3, -1, true}, {4, -1, true},
          {5, -1, true}, {6, -1, true}, {1, 8, true}, {4, 1, true}, {3, 10, true}, {5, 7, true}, {5, 1, false},
          {1, 5, true}, {2, 5, true}}},
        {"new file, account, no stock", neuve,
         {{2, 0, true}, {5, 6, true}, {2, -1, true}, {0, 0, true}, {0, 1, false}, {0, 5, false}, {2, 1, false},
          {2, 2, false}, {2, 6, false}, {3, 5, false}, {3, 11, false}, {4, 0, false}, {4, 5, false},
          {3, -1, false}, {3, 0, true}, {3, 4, true}, {5, 3, true}, {5, 4, true}, {1, 8, true}}},
        {"backup copy named .MBk", copie,
         {{2, -1, false}, {5, -1, true}, {1, 4, false}, {1, 6, false}, {0, 0, false}, {0, 1, false},
          {0, 2, true}, {1, 8, false}, {1, 5, false}, {5, 3, false}, {5, 4, false}, {5, 5, false},
          {5, 6, false}, {5, 7, false}, {1, 1, true}, {1, 2, true}}},
        {"read only, stock", lecteur,
         {{2, -1, false}, {6, -1, false}, {0, 0, false}, {0, 1, false}, {5, 1, true}, {5, 2, true}, {5, 8, true},
          {5, 0, false}, {5, 3, false}, {5, 7, false}, {5, -1, true}, {1, 8, false}}},
        {"administrator", admin,
         {{0, 2, false}, {0, 6, false}, {3, -1, false}, {4, -1, false}, {5, 0, true}, {5, 7, true},
          {1, 0, false}, {1, 3, false}, {2, 2, false}}},
        {"writer without stock", redacteur, {{4, -1, true}, {4, 0, false}, {0, 0, true}, {0, 2, false}}},
        {"no account", sansCompte,
         {{0, 0, false}, {0, 5, false}, {1, 0, true}, {0, 6, true}, {2, 0, false}}},
        // Counts left from a closed cellar enable nothing that needs one.
        {"no cellar open", fermee,
         {{1, 1, true}, {1, 2, true}, {1, 3, true}, {1, 7, true}, {6, 0, true}, {6, 1, true}, {7, 0, true},
          {5, 8, true}, {1, 4, false}, {1, 6, false}, {1, 8, false}, {2, 3, false}, {3, 0, false}, {3, 1, false},
          {3, 2, false}, {3, 3, false}, {3, 4, false}, {3, 7, false}, {5, 1, false}, {5, 2, false},
          {5, 7, false}, {6, 2, false}, {6, 3, false}, {2, -1, false}, {3, -1, false}, {4, -1, false},
          {0, 0, false}, {0, 5, false}, {0, 6, true}, {0, 7, true}}},
    };
    for (const Cas& c : cas) {
        const EtatsFvadu1 e = EtatsActivation(c.d, EtatsFvadu1::Tous());
        for (const AttenduActivation& a : c.attendu) {
            const bool vu = a.g == 0 ? e.bouton[a.i] : a.i < 0 ? e.entete[a.g] : e.item[a.g][a.i];
            EXPECT_EQ(vu, a.actif) << c.quoi << ": " << (a.g == 0 ? "button " : a.i < 0 ? "header " : "item ")
                                   << a.g << "." << a.i;
        }
    }
}

TEST(Activation, UnnamedControlsKeepTheirState)
{
    // Button 1.6 (backup) has no rule for a writer's Jet file without stock.
    DonneesActivation d = donnees("ALL", "cave.mdb", false);
    EtatsFvadu1 avant = EtatsFvadu1::Tous();
    avant.item[1][6] = false;
    EXPECT_FALSE(EtatsActivation(d, avant).item[1][6]);
    EXPECT_TRUE(EtatsActivation(d, EtatsFvadu1::Tous()).item[1][6]);
}

// Users and groups (5.0) go to the administrator of the accounts in use, on a
// share or on a local disk alike; who is there (5.1) and a change of user
// (5.2) wherever those accounts are in use, with every right too.
TEST(Activation, TheAdministratorOfTheCellarsAccountsGetsUsersWhereverTheCellarLies)
{
    struct Cas {
        const char* quoi;
        const char* droits;
        bool reseau, comptes, administrateur;
        bool utilisateurs, courant;  // 5.0; 5.1 and 5.2
    } cas[] = {
        {"unsecured local cellar, nobody named", "ALL", false, false, true, false, false},
        {"own accounts, their administrator", "ALL", false, true, true, true, true},
        {"own accounts, a writer", "ECR", false, true, false, false, true},
        {"own accounts, the administrator writing", "ECR", false, true, true, true, true},
        {"own accounts, a reader", "LEC", false, true, false, false, true},
        {"own accounts, the administration level", "ADM", false, true, false, true, true},
        {"share, its administrator", "ALL", true, false, true, true, true},
        {"share, a writer", "ECR", true, false, false, false, true},
    };
    for (const Cas& c : cas) {
        DonneesActivation d = donnees(c.droits, "cave.mdb", true);
        d.reseau = c.reseau;
        d.comptes = c.comptes;
        d.administrateur = c.administrateur;
        const EtatsFvadu1 e = EtatsActivation(d, EtatsFvadu1::Tous());
        EXPECT_EQ(e.item[5][0], c.utilisateurs) << c.quoi;
        EXPECT_EQ(e.item[5][1], c.courant) << c.quoi;
        EXPECT_EQ(e.item[5][2], c.courant) << c.quoi;
        EXPECT_TRUE(e.entete[5]) << c.quoi;
    }
    // A backup is only looked at: nobody manages accounts from it.
    DonneesActivation copie = donnees("ALL", "cave.mbk", true);
    copie.comptes = copie.administrateur = true;
    EXPECT_FALSE(EtatsActivation(copie, EtatsFvadu1::Tous()).item[5][0]);
}

}  // namespace
