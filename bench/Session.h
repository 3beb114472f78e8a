#pragma once
// A scripted session of the whole program for the benchmarks that time the
// user's commands: a program folder of its own holding a copy of the cellar,
// the program started as it starts (Main), the main window's commands run as
// a user runs them, and a report window timed until its list is painted.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "platform/settings/Settings.h"
#include "reports/Fvadu5.h"
#include "ui/main/Demarrage.h"
#include "ui/main/Fvadu1.h"

namespace session {

// One number a query gives on a read-only connection of its own (its one value bound).
inline long long Scalaire(const QString& file, const char* sql, int valeur = 0)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_int(st, 1, valeur);
    const long long r = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

// The owner holding the most stock lines with bottles.
inline int ProprietaireStock(const QString& cave)
{
    return int(Scalaire(
        cave, "SELECT Cli_Id FROM Solde WHERE QtéCnt > 0 GROUP BY Cli_Id ORDER BY count(*) DESC LIMIT 1"));
}

// The settings and the program folder of a session: the settings file in
// reglages, the program's files in dossier (VADU_HOME).
inline void Dossiers(const QString& dossier, const QString& reglages)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages);
    qputenv("VADU_HOME", QFile::encodeName(dossier));
}

// A new program folder for a first session: the files of data/ (donnees), a
// copy of the cellar (cave.mdb, its path given back), the owner saved in the
// front database, the program set to open that cellar in English.
inline QString PrepareDossier(const QString& donnees, const QString& fourni, const QString& dossier,
                              const QString& reglages, int owner)
{
    Dossiers(dossier, reglages);
    const QString cave = QDir(dossier).filePath(QStringLiteral("cave.mdb"));
    mesure::CopieDossier(donnees, dossier);
    QFile::copy(fourni, cave);
    QFile::setPermissions(cave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    PrepareFichiersProgramme(dossier);
    Setting_Save(gSetting, QStringLiteral("Owner"), QString::number(owner));
    DB_Close();
    settings::Save(QStringLiteral("FicPath"), cave);
    settings::Save(QStringLiteral("Language"), QStringLiteral("English"));
    return cave;
}

// The program started as it starts (the splash's waits shortened), its main
// window shown: that window, or nullptr (told on standard error).
inline Fvadu1* Demarre()
{
    Fintro::intervalles() = {5, 10, 10};
    if (!Main()) {
        std::fprintf(stderr, "the program did not start\n");
        return nullptr;
    }
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme(QStringLiteral("Fvadu1")));
    if (!principale) {
        std::fprintf(stderr, "no main window\n");
        return nullptr;
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return principale;
}

// Tells when a report window is drawn: shown, its list showing its rows and
// painted. The paint of a window is one pass over all it shows, done when the
// event loop comes back from it (AttendPeinture).
class Peinture : public QObject {
public:
    bool peinte = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !peinte)
            if (auto* w = qobject_cast<QWidget*>(o))
                if (auto* f = qobject_cast<Fvadu5*>(w->window());
                    f && f->ListView1 && o == f->ListView1->viewport() && f->isVisible() &&
                    f->ListView1->isVisible() && f->ListView1->topLevelItemCount() == gNbLignesEtat)
                    peinte = true;
        return false;
    }
};

inline Fvadu5* Rapport()
{
    return qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
}

// The events until the report window is drawn (10 s at most): the paint
// that shows its list is over.
inline bool AttendPeinture(const Peinture& p)
{
    QElapsedTimer t;
    t.start();
    while (!p.peinte && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return p.peinte;
}

// The report window closed as its menu closes it, the main window back.
inline void FermeRapport()
{
    if (Fvadu5* r = Rapport())
        r->MFin_Click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A command of the main window that opens a window of the report road, shown
// and activated (its activation sets it up again) before the user acts in it.
template <class F> F* Ouvre(Fvadu1* principale, const char* commande, const char* nom)
{
    principale->Commande_Click(QLatin1String(commande));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return qobject_cast<F*>(FormBase::Forme(QLatin1String(nom)));
}

// Back from the report to the window it was opened from, which closes too.
inline void Ferme(FormBase* f)
{
    f->Unload();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace session
