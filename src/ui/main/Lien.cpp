#include "ui/main/Lien.h"

#include <QtGui/QMouseEvent>

Lien::Lien(QWidget* parent, const QString& nom) : QLabel(parent)
{
    setObjectName(nom);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // Blue while it works (a light blue on a dark theme); a disabled link stays greyed.
    QPalette p = palette();
    const QColor bleu = p.color(QPalette::Window).lightness() < 128 ? QColor(0x8a, 0xb4, 0xf8) : QColor(Qt::blue);
    p.setColor(QPalette::Active, QPalette::WindowText, bleu);
    p.setColor(QPalette::Inactive, QPalette::WindowText, bleu);
    setPalette(p);
}

void Lien::souligne(bool oui)
{
    QFont f = font();
    if (f.underline() == oui)
        return;
    f.setUnderline(oui);
    setFont(f);
}

void Lien::ajusteAuTexte()
{
    const int centre = x() + width() / 2;
    const int l = sizeHint().width();
    setGeometry(centre - l / 2, y(), l, height());
}

void Lien::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && isEnabled())
        emit Click();
}

void Lien::mouseMoveEvent(QMouseEvent* e)
{
    if (!isEnabled()) {
        QLabel::mouseMoveEvent(e);
        return;
    }
    souligne(true);
    emit Survol();
    // Kept here: passed on, the window's background would take the underline off again.
    e->accept();
}
