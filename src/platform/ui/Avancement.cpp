/*
 * Shows one shared progress label on the active window and drives it from Suivi objects, which may
 * nest. Each Suivi saves the pointer and the previous Suivi, and its destructor puts both back, so
 * they must end in reverse order of creation.
 */
#include "platform/ui/Avancement.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <utility>

#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

namespace ui {

namespace {

// Becomes null by itself if the window is destroyed along with its label.
QPointer<QLabel> g_ligne;
Suivi* g_enCours = nullptr;

}  // namespace

void MontreAvancement(const QString& texte)
{
    QWidget* fenetre = QApplication::activeWindow();
    // The active window changed: the old label goes and a new one is made on the new window, if
    // that is visible.
    if (g_ligne && g_ligne->window() != fenetre)
        CacheAvancement();
    if (!g_ligne) {
        if (!fenetre || !fenetre->isVisible())
            return;
        g_ligne = new QLabel(fenetre);
        g_ligne->setObjectName(QStringLiteral("Avancement"));
        g_ligne->setAutoFillBackground(true);
        g_ligne->setFrameShape(QFrame::Box);
        g_ligne->setMargin(4);
        g_ligne->setAlignment(Qt::AlignCenter);
    }
    g_ligne->setText(texte);
    QWidget* f = g_ligne->window();
    // At least half the window, at most all of it: in a window 800 wide, a hint of 200 gives 400,
    // placed at x = 200.
    const int largeur = std::min(f->width(), std::max(g_ligne->sizeHint().width() + 24, f->width() / 2));
    const int hauteur = g_ligne->sizeHint().height();
    g_ligne->setGeometry((f->width() - largeur) / 2, std::max(0, f->height() - hauteur - 2), largeur, hauteur);
    g_ligne->show();
    g_ligne->raise();
    g_ligne->repaint();
}

void CacheAvancement()
{
    if (g_ligne) {
        QLabel* l = g_ligne;
        g_ligne = nullptr;
        l->hide();
        // Deletion waits for the event loop, hence the hiding and the cleared pointer first.
        l->deleteLater();
    }
}

std::array<int, 2> gDelaisAvancementMs{500, 250};

Suivi::Suivi(QString texte)
    : m_texte(std::move(texte)), m_pointeur(MousePointer()), m_prochaine(gDelaisAvancementMs[0]),
      m_avant(std::exchange(g_enCours, this))
{
    SetMousePointer(11);
    m_depuis.start();
}

Suivi::~Suivi()
{
    g_enCours = m_avant;
    CacheAvancement();
    SetMousePointer(m_pointeur);
}

Suivi* Suivi::EnCours()
{
    return g_enCours;
}

void Suivi::Montre(qint64 n)
{
    const qsizetype compte = m_texte.indexOf(QStringLiteral("|1"));
    MontreAvancement(
        n == 0 && compte >= 0
            ? m_texte.left(compte).trimmed()
            : QString(m_texte).replace(QStringLiteral("|1"), vb::Format(n, QStringLiteral("#,##0"))));
    // Counted from the end of this painting: shown at 520 ms with a delay of 250, it is due again
    // at 770.
    m_prochaine = m_depuis.elapsed() + gDelaisAvancementMs[1];
}

QString AvancementAffiche()
{
    return g_ligne && g_ligne->isVisible() ? g_ligne->text() : QString();
}

}  // namespace ui
