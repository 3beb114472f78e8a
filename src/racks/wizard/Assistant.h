#pragma once
// The rack wizard: its three steps run one after the other, each modal,
// from one loop (no step opens another inside itself).
#include <QtCore/QString>
#include <cstdint>

class QWidget;

// The wizard changes a stored rack: its row id and its name at the start of
// the change.
extern bool gRngModif;
extern int32_t gRngModifId;
extern QString gRngModifNom;

// The wizard's work file: its own for a new rack (kept when the wizard is left
// unfinished), the staged layout of the rack for a change.
QString FichierAssistant();

// Runs the wizard from step 1, 2 or 3 until a step is left or the rack stored.
void Assistant_Lance(int etape, QWidget* parent = nullptr);
// Where a new rack starts: the step of a new rack the wizard left unfinished
// when the user takes it up again (question 2218), else 1 (pre-filled by a
// header-alone file).
int Assistant_EtapeDeDepart();
// The main window's new rack, from the step above.
void Assistant_NouveauCasier(QWidget* parent = nullptr);
// The entry window's typed storage place: step 1 with that name. The name the
// rack was stored under (the user may change it in step 1), empty when the
// wizard was left before the rack was stored (gRngSaisie still set).
QString Assistant_CasierSaisi(const QString& nom, QWidget* parent = nullptr);
// Reference maintenance: changes the stored rack of that name from step 2,
// its placements kept in the cells that stay; the staged file is deleted
// afterwards.
void Assistant_ModifieCasier(const QString& nom, QWidget* parent = nullptr);
