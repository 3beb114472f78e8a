#pragma once
// The report queries: each rebuilds gLignesEtat and gNbLignesEtat for the
// current owner (app/EtatRapport.h, app/MVadu1.h).
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/Avancement.h"

// The last query failed: its error was reported, its rows are none (which
// says nothing of the cellar).
extern bool gErreurEtat;

// Stock of the report mode gModeEtat: "7" lines with fewer rack cells than
// bottles, "6" zero balances, "9" more cells than bottles, any other the
// lines with bottles (under the to-drink filter gFiltreBoire). layout: 0 to 11.
void qqEtat_Std(int16_t layout);
// Lines with bottles and no price.
void qqEtat_PU0(int16_t layout);
// Entries (gTypeMvt 7) or exits of the period gDateDebut to gDateFin, both days included.
void qqEnt_Std(int16_t layout);
// The rows these three queries read are kept, so that another layout of the
// same report on an unchanged database orders them again without reading
// them, and those of the two reports read before it, so that the user going
// back to one finds it unread; the next query after this reads them again.
void OublieChargement();
// What the report window made of the rows gLignesEtat holds (RemplissageEtat.h),
// kept with them while they are the rows of the last reading and stand:
// null when none is kept.
struct RemplissageEtat;
std::shared_ptr<RemplissageEtat> RemplissageGarde();
// Keeps it with the rows of the last reading, when gLignesEtat holds them.
void GardeRemplissage(std::shared_ptr<RemplissageEtat> r);
// gDateDebut and gDateFin: the owner's earliest and latest entry; unchanged without entries.
void Entree_GetPeriod();
// The same for the owner's exits.
void Sortie_GetPeriod();
// Stock lines, entries or exits restricted by the chosen criteria and sorted by them.
void qqEtat_Sp();

// The SQL and bound values a query runs, for the current mode, filter and owner.
struct TexteRequete {
    QString sql;
    QVariantList params;
};
TexteRequete TexteEtat_Std(int16_t layout);
TexteRequete TexteEnt_Std(int16_t layout);
TexteRequete TexteEtat_Sp();

// While it lives, a report's reading shows how far it went: the hourglass,
// then the line over the active window with the rows read, told again
// through every step that takes time (the engine's work, the rows, their
// order, the list filled), whatever the load of the machine. Within
// another, the outer one's line serves.
class SuiviLecture {
public:
    SuiviLecture();
    ~SuiviLecture();
    SuiviLecture(const SuiviLecture&) = delete;
    SuiviLecture& operator=(const SuiviLecture&) = delete;
    ui::Suivi& suivi() { return *m_suivi; }
    // The engine's work is told from now on (a cellar opened since it began).
    void Pouls();

private:
    std::optional<ui::Suivi> m_propre;
    ui::Suivi* m_suivi;
    bool m_pouls = false;
};
