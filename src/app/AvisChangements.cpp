#include "app/AvisChangements.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <utility>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "platform/ui/ModalDepth.h"

namespace {

QList<QPointer<AvisChangements>>& avis()
{
    static QList<QPointer<AvisChangements>> l;
    return l;
}

QStringList& enAttente()
{
    static QStringList l;
    return l;
}

// The notice's texts, the window's text section left as it was.
QString texte(const char* cle)
{
    const QString section = strFormTrt;
    const QString t = Lire_Lang(QStringLiteral("AvisChangements") + QLatin1String(cle));
    strFormTrt = section;
    return t;
}

}  // namespace

AvisChangements::AvisChangements(QWidget* fenetre, const QStringList& tables, std::function<void()> rafraichir)
    : QFrame(fenetre), m_tables(tables), m_rafraichir(std::move(rafraichir))
{
    setObjectName(QStringLiteral("AvisChangements"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC2));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    auto* ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(8, 3, 3, 3);
    Texte = new QLabel(texte("0010lab"), this);
    Texte->setObjectName(QStringLiteral("Texte"));
    Rafraichir = new QPushButton(texte("0020btn"), this);
    Rafraichir->setObjectName(QStringLiteral("Rafraichir"));
    Rafraichir->setAutoDefault(false);
    ligne->addWidget(Texte, 1);
    ligne->addWidget(Rafraichir);
    connect(Rafraichir, &QPushButton::clicked, this, &AvisChangements::Rafraichir_Click);
    hide();
    if (auto* l = qobject_cast<QBoxLayout*>(fenetre->layout())) {
        l->insertWidget(0, this);
    } else {
        m_superpose = true;
        fenetre->installEventFilter(this);
    }
    avis() << this;
    // The cellar's connection tells its changes from now on (on a server; a
    // file tells none).
    if (gCnx && gCnx->IsOpen())
        gCnx->SetChangeListener(&AvisChangements::Changees);
}

AvisChangements::~AvisChangements()
{
    avis().removeAll(this);
}

void AvisChangements::place()
{
    // Under the window's menu bar, over its first controls, the whole width.
    QWidget* fenetre = parentWidget();
    int haut = 0;
    for (const QMenuBar* m : fenetre->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        if (m->isVisible())
            haut = std::max(haut, m->geometry().bottom() + 1);
    setGeometry(0, haut, fenetre->width(), sizeHint().height());
    raise();
}

bool AvisChangements::eventFilter(QObject* o, QEvent* e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize && !isHidden())
        place();
    return QFrame::eventFilter(o, e);
}

void AvisChangements::Rafraichir_Click()
{
    hide();
    if (m_rafraichir)
        m_rafraichir();
}

void AvisChangements::Changees(const QStringList& tables)
{
    for (const QString& t : tables)
        if (!enAttente().contains(t, Qt::CaseInsensitive))
            enAttente() << t;
    static bool relance = false;
    if (ui::ModalDepth() > 0) {
        // Told once the modal has closed: looked at again a moment later.
        if (!relance) {
            relance = true;
            QTimer::singleShot(250, [] {
                relance = false;
                Changees({});
            });
        }
        return;
    }
    const QStringList changees = std::exchange(enAttente(), {});
    for (const QPointer<AvisChangements>& a : std::as_const(avis())) {
        if (!a || !a->isHidden())
            continue;
        for (const QString& t : a->m_tables) {
            if (changees.contains(t, Qt::CaseInsensitive)) {
                if (a->m_superpose)
                    a->place();
                a->show();
                break;
            }
        }
    }
}
