// A Qt plugin the packaging test loads into the installed program (through
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS) to use it as a user would: it
// waits for the main window, saves one purchase in the entry window, closes
// it and quits. VADU_PILOTE=quitte only quits. Every step and every message
// box answered is written to the standard error, prefixed "pilote:".
#include <QtCore/QTimer>
#include <QtGui/QGenericPlugin>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

void Trace(const QString& t)
{
    std::fprintf(stderr, "pilote: %s\n", qPrintable(t));
    std::fflush(stderr);
}

// Clicked from the event loop, not from the timer's slot: a click that opens
// a modal box would otherwise stop this timer until the box closes.
void Clique(QAbstractButton* b)
{
    QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

QWidget* Fenetre(const char* nom)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nom) && w->isVisible())
            return w;
    return nullptr;
}

// The visible windows, by name, the modal one marked.
QString Visibles()
{
    QStringList noms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            noms << w->objectName() + u'(' + QString::fromUtf8(w->metaObject()->className()) +
                        (w == QApplication::activeModalWidget() ? QStringLiteral(", modal") : QString()) + u')';
    return noms.join(QStringLiteral(", "));
}

class Conducteur : public QObject {
public:
    Conducteur()
    {
        m_quitteSeulement = qEnvironmentVariable("VADU_PILOTE") == QLatin1String("quitte");
        connect(&m_horloge, &QTimer::timeout, this, [this] { Pas(); });
        m_horloge.start(150);
        QTimer::singleShot(120000, this, [] {
            Trace(QStringLiteral("time-out"));
            std::_Exit(3);
        });
    }

private:
    enum class Etape { Principale, Entree, Choix, Enregistre, Ferme, Quitte } m_etape = Etape::Principale;
    QTimer m_horloge;
    bool m_quitteSeulement = false;
    int m_choix = 0;
    int m_attente = 0;
    int m_sauvegarde = 0;

    void Pas()
    {
        // A message box: told and answered. What the entry window offers after
        // a save (placing the bottles in racks, a ticket) is declined: the
        // purchase only; any other box gets its default button.
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Trace(QStringLiteral("message: ") + m->text().simplified());
            QAbstractButton* b = m->defaultButton() ? m->defaultButton() : m->buttons().value(0);
            if (m_etape == Etape::Enregistre && m->button(QMessageBox::No))
                b = m->button(QMessageBox::No);
            if (b)
                Clique(b);
            return;
        }
        // Quitting after a change offers a backup: taken, where the window proposes.
        if (QWidget* m = QApplication::activeModalWidget(); m && m->objectName() == QLatin1String("FvaduCQ")) {
            if (m_sauvegarde++ == 0) {
                auto* b = m->findChild<QPushButton*>(QStringLiteral("Sauvegarder"));
                Trace(QStringLiteral("backup offered: ") + (b->isEnabled() ? QStringLiteral("saved")
                                                                            : QStringLiteral("declined")));
                Clique(b->isEnabled() ? b : m->findChild<QPushButton*>(QStringLiteral("Abandonner")));
            }
            return;
        }
        switch (m_etape) {
        case Etape::Principale: {
            QWidget* f = Fenetre("Fvadu1");
            if (!f || Fenetre("Fintro") || ++m_attente < 4)
                return;
            Trace(QStringLiteral("main window: ") + f->windowTitle().simplified());
            m_attente = 0;
            if (m_quitteSeulement) {
                m_attente = 0;
                m_etape = Etape::Quitte;
                return;
            }
            Clique(f->findChild<QPushButton*>(QStringLiteral("MCde0")));
            m_etape = Etape::Entree;
            return;
        }
        case Etape::Entree:
            if (Fenetre("Fvadu2")) {
                Trace(QStringLiteral("entry window open"));
                m_etape = Etape::Choix;
            }
            return;
        case Etape::Choix: {
            // One list a step: each choice fills the next list.
            static const char* const choix[][2] = {
                {"LPays", "France"},       {"LTer", "Bordeaux"}, {"LApp", "Pauillac"},
                {"LCru", "Haut-Pradelles"}, {"LCou", "Red"},      {"LCnt", "Bottle"},
                {"LMil", "2016"},          {"LFou", "Les Caves du Port"}};
            QWidget* f = Fenetre("Fvadu2");
            if (!f)
                return;
            if (m_choix < static_cast<int>(std::size(choix))) {
                auto* l = f->findChild<QComboBox*>(QString::fromUtf8(choix[m_choix][0]));
                const int i = l ? l->findText(QString::fromUtf8(choix[m_choix][1])) : -1;
                if (i < 0) {
                    if (++m_attente > 40) {
                        Trace(QStringLiteral("no \"%1\" in %2").arg(QString::fromUtf8(choix[m_choix][1]),
                                                                     QString::fromUtf8(choix[m_choix][0])));
                        std::_Exit(4);
                    }
                    return;
                }
                m_attente = 0;
                l->setCurrentIndex(i);
                ++m_choix;
                return;
            }
            f->findChild<QLineEdit*>(QStringLiteral("Qté"))->setText(QStringLiteral("6"));
            f->findChild<QLineEdit*>(QStringLiteral("PUA"))->setText(QStringLiteral("12.5"));
            auto* enre = f->findChild<QPushButton*>(QStringLiteral("Enre"));
            if (!enre->isEnabled())
                return;
            Trace(QStringLiteral("saving"));
            m_attente = 0;
            m_etape = Etape::Enregistre;
            Clique(enre);
            return;
        }
        case Etape::Enregistre: {
            if (++m_attente % 20 == 0)
                Trace(QStringLiteral("waiting for the save; windows: ") + Visibles());
            QWidget* f = Fenetre("Fvadu2");
            // A saved purchase clears the quantity for the next one.
            if (f && f->findChild<QLineEdit*>(QStringLiteral("Qté"))->text().isEmpty()) {
                Trace(QStringLiteral("entry saved"));
                m_etape = Etape::Ferme;
                Clique(f->findChild<QPushButton*>(QStringLiteral("Fermer")));
            }
            return;
        }
        case Etape::Ferme:
            if (!Fenetre("Fvadu2") && Fenetre("Fvadu1")) {
                m_attente = 0;
                m_etape = Etape::Quitte;
            }
            return;
        case Etape::Quitte:
            if (QWidget* f = Fenetre("Fvadu1"); f && m_attente++ % 20 == 0) {
                Trace(QStringLiteral("quitting"));
                Clique(f->findChild<QPushButton*>(QStringLiteral("MCde7")));
            }
            return;
        }
    }
};

}  // namespace

class Pilote : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "pilote.json")
public:
    QObject* create(const QString&, const QString&) override { return new Conducteur(); }
};

#include "Pilote.moc"
