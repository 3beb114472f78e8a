#include "platform/ui/Avancement.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace ui {

namespace {

QPointer<QLabel> g_ligne;

}  // namespace

void MontreAvancement(const QString& texte)
{
    QWidget* fenetre = QApplication::activeWindow();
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
        l->deleteLater();
    }
}

QString AvancementAffiche()
{
    return g_ligne && g_ligne->isVisible() ? g_ligne->text() : QString();
}

}  // namespace ui
