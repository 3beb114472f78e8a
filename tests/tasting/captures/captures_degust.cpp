// Shows the tasting windows on the sample cellar and saves screenshots of the
// screen, for a look at the layout under a real window system:
//   captures_degust PROGRAM-FOLDER LANGUAGE OUTPUT-FOLDER
// or times the editor's opening and choices on another data file:
//   captures_degust PROGRAM-FOLDER LANGUAGE --timing DATA-FILE
#include <cstdio>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Deg.h"
#include "platform/print/PaintPrinter.h"
#include "db/access/Met.h"
#include "db/access/TypMet.h"
#include "pairing/FAMV01.h"
#include "pairing/FAMV02.h"
#include "pairing/FAMV03.h"
#include "pairing/FAMV04.h"
#include "pairing/FAMV05.h"
#include "pairing/FAMV06.h"
#include "pairing/Recette.h"
#include "pairing/richtext/msEditor.h"
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>
#include "tasting/Fvadu21.h"
#include "tasting/Fvadu42.h"

namespace {

void Attend(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Opening and the first entry of each list, one after the other.
int Chronometre()
{
    QElapsedTimer t;
    t.start();
    Fvadu21 w;
    w.Load();
    std::printf("open %lld ms\n", t.restart());
    for (QComboBox* l : {w.LPays, w.LTer, w.LApp, w.LCru, w.LCou, w.LMil}) {
        if (l->count() == 0)
            break;
        if (l->currentIndex() < 0)
            w.Choisit(l, l->count() / 2);
        std::printf("%s (%d entries) %lld ms\n", qPrintable(l->objectName()), l->count(), t.restart());
    }
    w.Unload();
    return 0;
}

void Capture(QWidget* w, const QString& fichier)
{
    w->show();
    w->raise();
    w->activateWindow();
    Attend(1500);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), fichier});
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString langue = QString::fromLocal8Bit(argv[2]);
    const QString sortie = QString::fromLocal8Bit(argv[3]);
    QTemporaryDir dossier;
    for (const QFileInfo& f : QDir(source).entryInfoList(QDir::Files))
        if (!f.fileName().endsWith(u".ninja") && !f.fileName().startsWith(u"CMake"))
            QFile::copy(f.filePath(), dossier.filePath(f.fileName()));
    gRepAppli = dossier.path() + u'/';
    gFicLang = gRepAppli + langue + QStringLiteral(".lang");
    gLangue = langue;
    const bool chrono = sortie == u"--timing" && argc > 4;
    gFicPath = chrono ? QString::fromLocal8Bit(argv[4]) : gRepAppli + kBaseExemple;
    Titre_Appli();
    Ouvrir_Base();
    gBaseLib = kBaseExemple;
    if (chrono)
        return Chronometre();

    {
        Fvadu21 w;
        w.Load();
        w.Choisit(w.LPays, w.LPays->findText(QStringLiteral("France")));
        w.Choisit(w.LTer, w.LTer->findText(QStringLiteral("Bordeaux")));
        w.Choisit(w.LApp, w.LApp->findText(QStringLiteral("Pauillac")));
        Capture(&w, sortie + QStringLiteral("/Fvadu21-%1.png").arg(langue));
        // The printed sheet, and the blank sheet.
        print::SetPrinter(
            std::make_unique<print::PdfPrinter>(sortie + QStringLiteral("/Fvadu21-%1.pdf").arg(langue)));
        w.Imprim_Click();
        w.Init_Click();
        print::SetPrinter(
            std::make_unique<print::PdfPrinter>(sortie + QStringLiteral("/Vierge-%1.pdf").arg(langue)));
        w.Imprim_Click();
        print::SetPrinter(nullptr);
        w.Unload();
    }
    {
        Fvadu42 w;
        // As the stock sheet hands it over: the sparkling wine's sheet.
        gSolIdSel = 1;
        Rec_Deg r;
        r.Deg_Id = 3;
        Deg_FindById(r);
        gDeg = r;
        w.Load();
        Capture(&w, sortie + QStringLiteral("/Fvadu42-%1.png").arg(langue));
        w.Unload();
    }
    {
        FAMV01 w;
        w.Load();
        Capture(&w, sortie + QStringLiteral("/FAMV01-%1.png").arg(langue));
        w.Unload();
    }
    {
        FAMV01 w;
        w.Load();
        Capture(&w, sortie + QStringLiteral("/FAMV01-%1.png").arg(langue));
        w.Unload();
    }
    {
        FAMV02 w;
        w.Load();
        w.LTypM->setCurrentIndex(w.LTypM->findText(QStringLiteral("Fish")));
        w.LMets->setCurrentIndex(w.LMets->findText(QStringLiteral("Sole meunière")));
        Capture(&w, sortie + QStringLiteral("/FAMV02-%1.png").arg(langue));
        w.Unload();
    }
    {
        // A recipe formatted in the editor: its first paragraph bold, red and centred.
        FAMV03 w;
        Ecrit_FichierRecette();
        w.Load();
        QTextCursor c(w.msEditor1->msEdit->document());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        f.setForeground(Qt::darkRed);
        f.setFontPointSize(12);
        c.mergeCharFormat(f);
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        c.mergeBlockFormat(b);
        Capture(&w, sortie + QStringLiteral("/FAMV03-%1.png").arg(langue));
        w.Unload();
    }
    {
        FAMV05 w;
        Ecrit_FichierRecette();
        w.Load();
        Capture(&w, sortie + QStringLiteral("/FAMV05-%1.png").arg(langue));
        w.Unload();
    }
    for (bool consultation : {false, true}) {
        std::unique_ptr<AccordsVins> w;
        if (consultation)
            w = std::make_unique<FAMV06>();
        else
            w = std::make_unique<FAMV04>();
        w->Load();
        auto choix = [&w](QComboBox* l, const char* t) {
            const int i = l->findText(QString::fromUtf8(t));
            if (i >= 0)
                w->Choisit(l, i);
        };
        choix(w->LPays, "France");
        choix(w->LTer, "Bordeaux");
        choix(w->LApp, "Sauternes");
        choix(w->LCru, "Clos Vergnes");
        choix(w->LMill, "2015");
        Capture(w.get(), sortie + QStringLiteral("/%1-%2.png").arg(w->nom(), langue));
        w->Unload();
    }
    return 0;
}
