#pragma once
// Every window of the program opened through its opener: the fixture of
// test_toutes_fenetres*.cpp and what they read of a window's texts.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QProcess>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "DbSupport.h"
#include "EcranX.h"
#include "../../racks/CaveTest.h"
#include "FenetresProgramme.h"
#include "base/Aides.h"
#include "app/AvisChangements.h"
#include "app/FormBase.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Rng.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/plans/FvaduZ2.h"
#include "racks/wizard/Assistant.h"
#include "ui/main/Fvadu1.h"
#include "ui/refdata/FvaduJ.h"

namespace toutes {

// The mnemonic letter of a caption ("&Fermer" gives 'f'), none when it has none.
inline QChar Mnemonique(const QString& t)
{
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t[i] == u'&') {
            if (t[i + 1] != u'&')
                return t[i + 1].toLower();
            ++i;
        }
    return {};
}

// A caption as it shows: mnemonics gone, "&&" a single "&".
inline QString Affiche(QString t)
{
    QString r;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size())
            ++i;
        r += t[i];
    }
    return r;
}

// The width of the widest line of a text.
inline int Largeur(const QFontMetrics& fm, const QString& t)
{
    int l = 0;
    for (const QString& ligne : t.split(u'\n'))
        l = std::max(l, fm.horizontalAdvance(ligne));
    return l;
}

// A text compared with the language files' texts: no mnemonic, no colon after it.
inline QString Normalise(const QString& t)
{
    QString r = Affiche(t).simplified();
    while (r.endsWith(u':'))
        r = r.left(r.size() - 1).trimmed();
    return r;
}

// Every text the three language files give.
inline const QSet<QString>& Legendes()
{
    static const QSet<QString> legendes = [] {
        QSet<QString> s;
        for (const char* l : {"French", "English", "Spanish"}) {
            QFile f(testsupport::dataDir() + u'/' + QLatin1String(l) + QStringLiteral(".lang"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString& ligne : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const qsizetype egal = ligne.indexOf(u'=');
                if (egal > 0 && !ligne.startsWith(u'['))
                    s.insert(Normalise(ligne.mid(egal + 1)));
            }
        }
        s.remove(QString());
        return s;
    }();
    return legendes;
}

inline bool Montre(const QWidget* w, const QWidget* fenetre)
{
    return w->window() == fenetre && w->isVisibleTo(fenetre);
}

// A window's title leads with its name, a text of the language (a report's
// followed by its layout), then names the open cellar as its file is named,
// and ends with the program's name and version; its message boxes take that name.
inline void VerifieTitre(const QWidget* f)
{
    const QString titre = f->windowTitle();
    const QString nom = NomIntitule(f);
    SCOPED_TRACE("title \"" + titre.toStdString() + "\"");
    ASSERT_FALSE(nom.isEmpty());
    EXPECT_TRUE(titre.startsWith(nom + u' ')) << nom.toStdString();
    const QString sansDisposition =
        Normalise(nom).remove(QRegularExpression(QStringLiteral("\\s*\\(.*\\)$")));
    EXPECT_TRUE(Legendes().contains(sansDisposition)) << nom.toStdString();
    EXPECT_TRUE(titre.contains(QStringLiteral(" '") + gBaseLib + QStringLiteral("'")));
    EXPECT_TRUE(titre.endsWith(QStringLiteral(" - ") + vb::Trim(gTitreAppli)));
    EXPECT_EQ(TitreMessage(f), TitreFenetre(nom));
}

class ToutesFenetres : public fenetres::Programme {
protected:
    // Under the dark theme this run was started with: every window readable.
    void LisibleSousThemeSombre();
    // Opens a window in the current language and checks it; fermeture is
    // where Escape must lead: closed, or left open when it has no button for it.
    void Verifie(const fenetres::Fenetre& w);
};

}  // namespace toutes
