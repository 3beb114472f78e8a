// The recipe editor's paste: a clipboard holding HTML alone gives its text.
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

#include "MsEditorBase.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "pairing/richtext/msEditor.h"
#include "platform/ui/Modal.h"

namespace {

class MsEditorTestCollage : public testsupport::MsEditorBase {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        MsEditorBase::TearDown();
    }
    // The clipboard holding HTML and nothing else, as a web page's copy may.
    static void HtmlSeul(const QString& html)
    {
        auto* m = new QMimeData;
        m->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(m);
        ASSERT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
    }
};

// Through the Paste button and through Ctrl+V, the text of the HTML comes in
// as plain text (its paragraphs as lines), and the recipe may be saved.
TEST_F(MsEditorTestCollage, HtmlAlonePastesItsText)
{
    const QString html = QStringLiteral("<p>Faire <b>revenir</b> les c&egrave;pes</p><p>Servir chaud</p>");
    const QString attendu = QString::fromUtf8("Faire revenir les cèpes\nServir chaud");
    for (const bool clavier : {false, true}) {
        SCOPED_TRACE(clavier);
        msEditor e;
        e.show();
        HtmlSeul(html);
        if (clavier) {
            e.msEdit->setFocus();
            QKeyEvent coller(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
            QApplication::sendEvent(e.msEdit, &coller);
        } else {
            e.Bouton(QStringLiteral("Paste"))->setEnabled(true);
            e.Bouton(QStringLiteral("Paste"))->trigger();
        }
        EXPECT_EQ(e.msEdit->toPlainText(), attendu);
        EXPECT_FALSE(e.msEdit->toHtml().contains(QStringLiteral("font-weight:700")));
        EXPECT_TRUE(e.Bouton(QStringLiteral("Save"))->isEnabled());
    }
    // Plain text still pastes as it is.
    QGuiApplication::clipboard()->setText(QStringLiteral("Sel, poivre"));
    EXPECT_EQ(ui::ClipboardText(), QStringLiteral("Sel, poivre"));
}

}  // namespace
