/*
 * Records bottle moves as they are made, reduces them to their net effect when a plan window
 * closes, and prints them as tickets that can be carried out one after the other. Moves collect in
 * gJournal, whose last record is a blank one in progress: noting a move fills it and opens the
 * next. Closing condenses the journal in place, then, if the user agrees, orders the remaining
 * moves against the free cells and prints them. Condensing has to come before ordering, which
 * expects one start and one end for a bottle's whole journey.
 */
#include "racks/plans/Journal.h"

#include <QtCore/QDate>
#include <QtCore/QSet>
#include <algorithm>

#include "base/MVadu1.h"
#include "db/access/Solde.h"
#include "app/MiseEnPage.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/pickers/Ticket.h"
#include "racks/view/CasierVue.h"

std::vector<Rec_Mouvement> gJournal;
int16_t gNbJournal = 0;
int16_t gIdxJournal = 0;

namespace {

// Blanks the cells and the stock line but leaves the rack names. That is enough for estVide, which
// looks at LigDe and DeCote alone; a caller that wants the racks gone clears them itself.
void vide(Rec_Mouvement& m)
{
    m.LigDe.efface();
    m.ColDe.efface();
    m.LigVers.efface();
    m.ColVers.efface();
    m.Sol_Id = 0;
}

}  // namespace

void Journal_Demarre(const QString& nomCasier)
{
    gJournal.assign(1, Rec_Mouvement{});
    gJournal[0].RngDe = nomCasier;
    // Both counters count from 1, so 1 stands for gJournal[0].
    gNbJournal = gIdxJournal = 1;
}

void Noter_Mouvement(const QString& rngDe, const QString& ligDe, const QString& colDe, const QString& rngVers,
                     const QString& ligVers, const QString& colVers, int32_t solId)
{
    // A move noted before any start opens the journal from its own source rack, so the index below
    // is valid.
    if (gJournal.empty())
        Journal_Demarre(rngDe);
    // This reference must not be used once push_back has run, since growing the vector can move
    // its records.
    Rec_Mouvement& m = gJournal[size_t(gIdxJournal - 1)];
    m.RngDe = rngDe;
    m.LigDe = ligDe;
    m.ColDe = colDe;
    m.RngVers = rngVers;
    m.LigVers = ligVers;
    m.ColVers = colVers;
    m.Sol_Id = solId;
    gJournal.push_back(Rec_Mouvement{});
    // The new record starts from the same rack until its own move is noted.
    gJournal.back().RngDe = rngDe;
    gIdxJournal = gNbJournal = int16_t(gJournal.size());
}

// Each record takes over the later records that carry on from where it ends, in place, so indexes
// stay the same and absorbed records remain as blanks. With avecCasiers false the rack names are
// not compared.
void Condenser_Journal(std::vector<Rec_Mouvement>& journal, bool avecCasiers)
{
    const auto memeRack = [avecCasiers](const vb::TexteFixe& a, const vb::TexteFixe& b) {
        return !avecCasiers || a.str().compare(b.str(), Qt::CaseInsensitive) == 0;
    };
    for (size_t i = 0; i < journal.size(); ++i) {
        Rec_Mouvement& mi = journal[i];
        // Starting at i itself lets a move onto its own cell match and be emptied. Because the
        // target of mi advances as j goes on, one pass follows a whole chain: 1 to 2, 2 to 3, 3 to
        // 4 becomes 1 to 4.
        for (size_t j = i; j < journal.size(); ++j) {
            Rec_Mouvement& mj = journal[j];
            // Another stock line passing through the same cell is a different bottle and must not
            // be joined to this chain.
            if (mi.estVide() || mj.Sol_Id != mi.Sol_Id)
                continue;
            if (mj.LigDe == mi.LigVers && mj.ColDe == mi.ColVers && memeRack(mj.RngDe, mi.RngVers)) {
                mi.LigVers = mj.LigVers;
                mi.ColVers = mj.ColVers;
                mi.RngVers = mj.RngVers;
                vide(mj);
                if (avecCasiers) {
                    mj.RngDe.efface();
                    mj.RngVers.efface();
                }
            }
        }
        // A round trip ends here: A to B then B to A has become A to A. The stock line is put back
        // after the blanking, so the record is empty by its cells alone.
        if (!mi.estVide() && mi.LigVers == mi.LigDe && mi.ColVers == mi.ColDe &&
            memeRack(mi.RngVers, mi.RngDe)) {
            const int32_t sol = mi.Sol_Id;
            vide(mi);
            mi.Sol_Id = sol;
        }
    }
}

// The blank record in progress has no target row, so it does not count as a move.
bool Journal_AMouvements(const std::vector<Rec_Mouvement>& journal)
{
    for (const Rec_Mouvement& m : journal)
        if (!m.LigVers.estVide())
            return true;
    return false;
}

namespace {

QString cle(const QString& rng, const vb::TexteFixe& lig, const vb::TexteFixe& col)
{
    // Rack names compare without regard to case, rows and columns as written. The separator keeps
    // row 1, column 12 apart from row 11, column 2.
    return rng.trimmed().toLower() + u'\x1f' + lig.trimmed() + u'\x1f' + col.trimmed();
}
QString source(const Rec_Mouvement& m)
{
    // A bottle held aside occupies no cell. Its empty key cannot equal a target's key, which
    // contains separators, so it blocks no move.
    return m.DeCote ? QString() : cle(m.RngDe.str(), m.LigDe, m.ColDe);
}
QString cible(const Rec_Mouvement& m)
{
    return cle(m.RngVers.str(), m.LigVers, m.ColVers);
}

}  // namespace

std::vector<CaseJournal> CasesLibres(const QString& rack, const std::vector<Rec_RngLigne>& lignes)
{
    std::vector<CaseJournal> libres;
    // The column is the cell's place in the row counted from 1, not its NumCol: the third cell
    // gives 3.
    for (const Rec_RngLigne& lg : lignes)
        for (size_t c = 0; c < lg.Cases.size(); ++c)
            if (lg.Cases[c].Couleur == couleur::Vert)
                libres.push_back({rack.trimmed(), lg.Lib.trimmed(), QString::number(c + 1)});
    return libres;
}

// Each turn either issues a move whose target is free, opens a cycle, drops one, or gives up on
// the rest. Taking the first free move keeps the journal's order where possible: with A to B and B
// to C, the second goes first because B is still occupied.
std::vector<Rec_Mouvement> Ordonner_Journal(const std::vector<Rec_Mouvement>& journal,
                                            const std::vector<CaseJournal>& libres)
{
    // detourne marks a move whose cycle has been opened already. Meeting it again at the head of a
    // blocked list means that opening did not help, and stops the loop from turning for ever.
    struct Attente {
        Rec_Mouvement m;
        bool detourne = false;
    };
    std::vector<Attente> attente;
    for (const Rec_Mouvement& m : journal)
        if (!m.estVide() && !m.LigVers.estVide())
            attente.push_back({m});
    std::vector<Rec_Mouvement> tickets;
    while (!attente.empty()) {
        // A cell is taken while a move still has to take its bottle out.
        QSet<QString> prises;
        for (const Attente& a : attente)
            prises.insert(source(a.m));
        auto libre = std::find_if(attente.begin(), attente.end(),
                                  [&prises](const Attente& a) { return !prises.contains(cible(a.m)); });
        if (libre != attente.end()) {
            tickets.push_back(libre->m);
            attente.erase(libre);
            continue;
        }
        // Only cycles are left: the first one in journal order is opened.
        std::vector<size_t> cycle{0};
        bool ferme = false;
        // Goes from a move to the one that empties its target, until it returns to move 0. When
        // two moves share a target the walk can instead circle among later moves, as 0, 1, 2, 1;
        // ferme then stays false.
        for (size_t i = 0;;) {
            const QString c = cible(attente[i].m);
            i = size_t(std::find_if(attente.begin(), attente.end(),
                                    [&c](const Attente& a) { return source(a.m) == c; }) -
                       attente.begin());
            ferme = i == 0;
            if (ferme || i >= attente.size() || std::find(cycle.begin(), cycle.end(), i) != cycle.end())
                break;
            cycle.push_back(i);
        }
        if (!ferme || attente[0].detourne) {
            // Moves that no longer make sense together (the racks changed
            // meanwhile): printed as they were made.
            for (const Attente& a : attente)
                tickets.push_back(a.m);
            break;
        }
        if (std::all_of(cycle.begin(), cycle.end(),
                        [&](size_t i) { return attente[i].m.Sol_Id == attente[0].m.Sol_Id; })) {
            // Bottles of one line exchanging their cells: nothing to do.
            std::sort(cycle.rbegin(), cycle.rend());
            // Highest index first, so that an erase does not shift those still to be removed.
            for (size_t i : cycle)
                attente.erase(attente.begin() + std::ptrdiff_t(i));
            continue;
        }
        Rec_Mouvement& m = attente[0].m;
        attente[0].detourne = true;
        const QString rack = m.RngDe.trimmed();
        const CaseJournal* detour = nullptr;
        // The first free cell serves until one in the bottle's own rack turns up. Another cycle is
        // opened once nothing else can move, so the same cell can serve again.
        for (const CaseJournal& c : libres)
            if (!detour || (c.rng.compare(rack, Qt::CaseInsensitive) == 0 &&
                            detour->rng.compare(rack, Qt::CaseInsensitive) != 0))
                detour = &c;
        // The move is split in two: this copy is issued now, and the waiting move restarts from
        // the detour. With F free, A to B and B to A are issued as A to F, B to A, F to B.
        Rec_Mouvement aller = m;
        if (detour) {
            aller.RngVers = detour->rng;
            aller.LigVers = detour->lig;
            aller.ColVers = detour->col;
            m.RngDe = detour->rng;
            m.LigDe = detour->lig;
            m.ColDe = detour->col;
        } else {
            aller.VersCote = true;
            aller.RngVers = m.RngDe.str();
            aller.LigVers.efface();
            aller.ColVers.efface();
            // DeCote also keeps the waiting move from counting as empty once its start is blanked.
            m.DeCote = true;
            m.LigDe.efface();
            m.ColDe.efface();
        }
        tickets.push_back(aller);
    }
    return tickets;
}

// The journal is condensed even when nothing is to be printed; the question is asked with gCoupon
// set and a move left.
void Condenser_Journal(const QString& section, bool avecCasiers, const std::vector<CaseJournal>& libres)
{
    Condenser_Journal(gJournal, avecCasiers);
    if (!Journal_AMouvements(gJournal) || !gCoupon)
        return;
    if (ui::MsgBox(TexteCasier(section + QStringLiteral("1524mes")) + u'\n' +
                       TexteCasier(section + QStringLiteral("1526mes")),
                   ui::vbYesNo, TitreMessage()) == ui::vbYes)
        Imprimer_Mouvements(section, avecCasiers, libres);
}

void Imprimer_Mouvements(const QString& section, bool deuxLignes, const std::vector<CaseJournal>& libres)
{
    // Emptied records go last, the order kept.
    std::vector<Rec_Mouvement> moves;
    for (const Rec_Mouvement& m : gJournal)
        if (!m.estVide())
            moves.push_back(m);
    // Printed in an order the user can follow: each ticket's cell is free.
    const std::vector<Rec_Mouvement> tickets = Ordonner_Journal(moves, libres);
    const QString date = QDate::currentDate().toString(
        gFmtDate == QLatin1String("E") ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
    // The two-rack window keeps its first heading under a title key.
    const QStringList titres = {section +
                                    (deuxLignes ? QStringLiteral("0078tit") : QStringLiteral("0078tip")),
                                section + QStringLiteral("1518tit"), section + QStringLiteral("1520tit"),
                                section + QStringLiteral("0494tit")};
    // The moves are saved already: a printer that fails drops the list only.
    Imprime(
        nullptr,
        [&](print::Printer&) {
            ImpressionTickets t(section + QStringLiteral("0486tip"));
            for (int i = 0; i < int(tickets.size()); ++i) {
                const Rec_Mouvement& m = tickets[size_t(i)];
                gSolde.Sol_Id = m.Sol_Id;
                Solde_FindById(gSolde);
                const double haut = t.Debut(i, titres);
                const double x0 = t.p.CurrentX();
                // The rack names stay in their column, so that no stroke crosses its rule.
                auto casier = [&t, x0](const QString& nom) {
                    QString n = nom.trimmed();
                    // Cut from the end, a character at a time, until the name stops 60 short of
                    // the first rule.
                    while (!n.isEmpty() && t.p.TextWidth(n) > t.regles[0] - 60 - x0)
                        n.chop(1);
                    return n;
                };
                // On two lines the whole old place is struck through, rack included.
                t.p.SetFontStrikethru(deuxLignes);
                // On one line the rack is the bottle's only rack, also when it comes from aside.
                t.p.Print(m.DeCote ? (deuxLignes ? QString() : casier(m.RngVers.str()))
                                   : casier(m.RngDe.str()),
                          print::End::Stay);
                t.p.SetCurrentX(t.regles[0] + 60);
                t.p.SetFontStrikethru(true);
                // Without End::Stay, unlike the other texts of the ticket, so the new place is
                // written on the line below the struck one.
                t.p.Print(m.DeCote ? QString()
                                   : m.LigDe.trimmed() + QStringLiteral(", ") + m.ColDe.trimmed());
                t.p.SetFontStrikethru(false);
                if (deuxLignes) {
                    t.p.SetCurrentX(x0);
                    t.p.Print(m.VersCote ? QString() : casier(m.RngVers.str()), print::End::Stay);
                }
                t.p.SetCurrentX(t.regles[0] + 60);
                t.p.Print(m.VersCote ? QString()
                                     : m.LigVers.trimmed() + QStringLiteral(", ") + m.ColVers.trimmed(),
                          print::End::Stay);
                t.p.SetCurrentX(t.regles[1] + 60);
                t.p.Print(date, print::End::Stay);
                // A bottle of a cycle with no free cell waits aside: said in the notes.
                if (m.VersCote || m.DeCote) {
                    t.p.SetCurrentX(t.regles[2] + 60);
                    t.p.Print(TexteCasier(section + (m.VersCote ? QStringLiteral("1528lab")
                                                                : QStringLiteral("1530lab"))),
                              print::End::Stay);
                }
                t.p.Print(QString());
                t.Fin(haut);
            }
        },
        true);
    // The journal keeps the condensed moves in their own order, not the tickets, whose detours
    // exist on paper alone. A blank record in progress is opened again behind them.
    gJournal = moves;
    gJournal.push_back(Rec_Mouvement{});
    gNbJournal = gIdxJournal = int16_t(gJournal.size());
}
