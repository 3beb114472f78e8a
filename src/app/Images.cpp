/*
 * Paints a landscape into an image from back to front: sky, sun, hills, château, then vines, each
 * layer covering part of the ones before, so the order of the blocks matters. Positions are
 * fractions of the width and height and follow the requested size, whereas the vine plants and row
 * lines have sizes in pixels.
 */
#include "app/Images.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtCore/QRandomGenerator>

QImage DessineChateau(int largeur, int hauteur)
{
    // The pixels start uninitialised; the sky fill below covers the whole image and gives each one
    // a value.
    QImage img(largeur, hauteur, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = largeur;
    const double h = hauteur;

    // Evening sky.
    QLinearGradient ciel(0, 0, 0, h * 0.6);
    // Below 60% of the height the gradient keeps its last colour.
    ciel.setColorAt(0.0, QColor(38, 52, 98));
    ciel.setColorAt(0.55, QColor(196, 120, 108));
    ciel.setColorAt(1.0, QColor(246, 196, 128));
    p.fillRect(img.rect(), ciel);

    // Low sun.
    QRadialGradient soleil(w * 0.72, h * 0.52, w * 0.18);
    // Opacity falls from 255 to 0 at the radius, so filling the whole image changes only the disc:
    // for a width of 600, 108 pixels around x = 432.
    soleil.setColorAt(0.0, QColor(255, 236, 180, 255));
    soleil.setColorAt(0.35, QColor(255, 208, 140, 180));
    soleil.setColorAt(1.0, QColor(255, 200, 140, 0));
    p.fillRect(img.rect(), soleil);

    // Distant hills.
    QPainterPath collines;
    collines.moveTo(0, h * 0.56);
    collines.cubicTo(w * 0.25, h * 0.50, w * 0.45, h * 0.60, w * 0.7, h * 0.53);
    collines.cubicTo(w * 0.85, h * 0.50, w * 0.95, h * 0.55, w, h * 0.54);
    collines.lineTo(w, h);
    collines.lineTo(0, h);
    p.fillPath(collines, QColor(92, 84, 110));

    // The château on its rise.
    const QColor pierre(214, 196, 160);
    const QColor ombre(170, 150, 120);
    const QColor toit(64, 70, 96);
    // Ground line from which the building is measured upwards and the slope downwards: y = 498 for
    // a height of 830.
    const double base = h * 0.60;
    const double cx = w * 0.42;
    p.setPen(Qt::NoPen);
    p.setBrush(pierre);
    p.drawRect(QRectF(cx - w * 0.20, base - h * 0.11, w * 0.40, h * 0.11));  // main building
    p.setBrush(toit);
    QPolygonF combles;
    combles << QPointF(cx - w * 0.21, base - h * 0.11) << QPointF(cx - w * 0.16, base - h * 0.16)
            << QPointF(cx + w * 0.16, base - h * 0.16) << QPointF(cx + w * 0.21, base - h * 0.11);
    p.drawPolygon(combles);
    // Centred on the ends of the main building and drawn after it, so they hide its corners and
    // the roof's ends.
    for (int side : {-1, 1}) {  // towers
        const double tx = cx + side * w * 0.20;
        p.setBrush(ombre);
        p.drawRect(QRectF(tx - w * 0.045, base - h * 0.17, w * 0.09, h * 0.17));
        p.setBrush(toit);
        QPolygonF cone;
        cone << QPointF(tx - w * 0.055, base - h * 0.17) << QPointF(tx, base - h * 0.26)
             << QPointF(tx + w * 0.055, base - h * 0.17);
        p.drawPolygon(cone);
    }
    p.setBrush(QColor(255, 214, 120));  // lit windows
    for (int i = -3; i <= 3; ++i) {
        p.drawRect(QRectF(cx + i * w * 0.05 - w * 0.012, base - h * 0.085, w * 0.024, h * 0.03));
        p.drawRect(QRectF(cx + i * w * 0.05 - w * 0.012, base - h * 0.04, w * 0.024, h * 0.03));
    }
    // Drawn after the windows because it covers the middle one of the lower row.
    p.setBrush(QColor(90, 60, 40));
    p.drawRect(QRectF(cx - w * 0.02, base - h * 0.04, w * 0.04, h * 0.04));  // door

    // Vineyard slope with rows converging to the château.
    QLinearGradient sol(0, base, 0, h);
    sol.setColorAt(0.0, QColor(104, 120, 60));
    sol.setColorAt(1.0, QColor(48, 66, 30));
    p.setBrush(sol);
    p.drawRect(QRectF(0, base, w, h - base));
    // The fixed seed repeats the same draws at each run. Adding or removing a draw changes the
    // plants that follow.
    QRandomGenerator rnd(1855);
    // At a width of 600, rows start 7.2 pixels apart and end 96 apart; the outer ones run off the
    // image and are clipped.
    for (int r = -14; r <= 14; ++r) {
        const QPointF depart(cx + r * w * 0.012, base + 2);
        const QPointF arrivee(cx + r * w * 0.16, h);
        QPen rang(QColor(38, 58, 22), 1.0 + std::abs(r) * 0.15);
        p.setPen(rang);
        p.drawLine(depart, arrivee);
        p.setPen(Qt::NoPen);
        // Plants grow and draw closer along t towards the viewer: at t = 0.05 the step is 0.054
        // and s is 1.95, while near t = 1 they approach 0.035 and 10.5.
        for (double t = 0.05; t < 1.0; t += 0.035 + 0.02 * (1 - t)) {
            const QPointF pt = depart + (arrivee - depart) * t;
            const double s = 1.5 + t * 9;
            p.setBrush(QColor(60 + rnd.bounded(30), 90 + rnd.bounded(40), 34));
            p.drawEllipse(pt, s, s * 0.8);
            if (rnd.bounded(4) == 0) {  // grapes
                p.setBrush(QColor(88, 30, 70));
                p.drawEllipse(pt + QPointF(s * 0.4, s * 0.5), s * 0.35, s * 0.45);
            }
        }
    }
    // The painter must let go of the image before it is returned.
    p.end();
    return img;
}
