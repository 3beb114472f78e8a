#pragma once
// The report window of the cellar tests, opened as the main window opens it.
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>

#include "EtatCave.h"
#include "base/Ouvreurs.h"
#include "base/Saisie.h"
#include "db/access/Cru.h"
#include "db/access/Rng.h"
#include "db/access/Recap.h"
#include "platform/ui/Twips.h"
#include "reports/BteAvert.h"
#include "app/MiseEnPage.h"
#include "platform/print/RecordingPrinter.h"
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include "reports/Export.h"
#include "reports/ExportLignes.h"
#include "platform/ui/Shell.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include "platform/print/PaintPrinter.h"
#include <QtCore/QXmlStreamReader>
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"

namespace etat {

// The width of a text as the printer drew it.
inline double largeur(const print::Drawn& x)
{
    print::RecordingPrinter mesure;
    mesure.SetFontName(x.fontName);
    mesure.SetFontSize(x.fontSize);
    mesure.SetFontBold(x.bold);
    return mesure.TextWidth(x.text);
}

class Fenetre : public EtatCave {
protected:
    void TearDown() override
    {
        if (f) {
            f->Unload();
            delete f;
        }
        gDelaiRelayoutMs = 300;
        EtatCave::TearDown();
    }

    // Opens the report window of a mode as the main window does.
    Fvadu5* Ouvre(const char* mode, int cli = kClaire)
    {
        EtatCave::Ouvre(cli);
        gModeEtat = mode;
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
        return f;
    }

    // Opens the report window on the rows a criteria query left.
    void Ouvrir()
    {
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
    }

    QStringList Entetes() const
    {
        QStringList l;
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            if (f->ListView1->header()->sectionSize(c) > 0)
                l << f->ListView1->headerItem()->text(c);
        return l;
    }
    QStringList Ligne(int i) const
    {
        QStringList l;
        QTreeWidgetItem* it = f->ListView1->topLevelItem(i);
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            l << it->text(c);
        return l;
    }
    QString Setting(const char* cle) { return Setting_Get(gSetting, QLatin1String(cle), QStringLiteral("?")); }

    Fvadu5* f = nullptr;
};

}  // namespace etat
