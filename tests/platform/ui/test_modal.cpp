/*
 * Drives the program's modal dialogs without a user. The ModalScript tests queue answers and then
 * open message boxes, input boxes and windows through the ordinary calls, so an answer has to be
 * queued before the dialog that takes it. The later tests let real windows open and act on them
 * from a zero-delay timer, which fires inside the modal event loop. The failure handler and the
 * modal guard outlive a test, so the tests that set them replace or clear them before they end.
 */
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "platform/ui/Modal.h"

using namespace ui;

TEST(ModalScript, AnswersInOrderAndRecordsWhatWasShown)
{
    ModalScript script;
    // Each answer names what it expects to meet: "Delete" and "Name" occur in the texts shown
    // below, and "Fvadu20" is the window's object name. The callback does what a user would do in
    // the window.
    script.message(vbYes, "Delete").input("Bordeaux", "Name").window("Fvadu20", [](QWidget* w) {
        w->setProperty("seen", true);
    });

    EXPECT_EQ(MsgBox("Delete the wine?", vbYesNo + vbQuestion, "T"), vbYes);
    EXPECT_EQ(InputBox("Name of the region", "T"), "Bordeaux");
    QWidget w;
    w.setObjectName("Fvadu20");
    ShowModal(&w);
    EXPECT_TRUE(w.property("seen").toBool());
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[0].style, vbYesNo + vbQuestion);
    EXPECT_TRUE(script.done());
}

TEST(ModalScript, UnexpectedModalIsReportedAndAnsweredAsCancel)
{
    QStringList failures;
    // The handler holds a reference to the local list, so it must be replaced before this function
    // returns.
    setFailureHandler([&](const QString& m) { failures << m; });
    {
        ModalScript script;
        // Nothing is queued yet. A Yes/No box has no Cancel button, so its cancelling answer is
        // vbNo.
        EXPECT_EQ(MsgBox("Save?", vbYesNo), vbNo);
        EXPECT_EQ(MsgBox("Go on?", vbOKCancel), vbCancel);
        script.message(vbOK, "other text");
        EXPECT_EQ(MsgBox("this text"), vbOK);  // mismatch: reported
        // Never asked for, so the end of the script's life reports it. That makes four failures:
        // two unexpected boxes, one mismatch and this one, which is why the block closes before
        // the count.
        script.input("x");
    }  // an unused answer is reported too
    setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    ASSERT_EQ(failures.size(), 4);
    EXPECT_TRUE(failures[3].contains("never shown"));
}

// A modal while the guard says none may open is reported, and shown all the same.
TEST(ModalScript, TheGuardReportsAModalWhereNoneMayOpen)
{
    QStringList failures;
    setFailureHandler([&](const QString& m) { failures << m; });
    QString raison = QStringLiteral("a database transaction is open");
    // The guard returns the reason why no modal may open, and an empty text allows it. Since
    // raison is captured by reference, clearing it below lifts the ban without setting a new
    // guard.
    setModalGuard([&raison] { return raison; });
    {
        ModalScript script;
        script.message(vbYes, "Convert").input("x");
        EXPECT_EQ(MsgBox("Convert the prices?", vbYesNo), vbYes);
        raison.clear();
        EXPECT_EQ(InputBox("Name"), "x");
    }
    setModalGuard({});
    setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], "message \"Convert the prices?\" shown while a database transaction is open");
}

// A message box is as wide as its title needs, a window's long title with the
// cellar's name too; a box with a short title keeps its own width.
TEST(MsgBox, TheTitleIsWhole)
{
    const QString longTitre = QString::fromUtf8("Entrées de bouteilles 'vaduexemple.mdb' - Vadu V08.05");
    int largeurLongue = 0;
    // The long title goes first: its measured width is what the short title's box is compared
    // with.
    for (const QString& titre : {longTitre, QStringLiteral("Vadu")}) {
        int largeur = 0;
        int voulue = 0;
        // MsgBox blocks until it is answered, so the box is measured from inside its own event
        // loop, and the click on OK ends that loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), titre);
            largeur = box->width();
            voulue = TitleWidth(box->font(), titre);
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MsgBox("Saved.", vbInformation, titre), vbOK);
        if (titre == longTitre) {
            EXPECT_GE(largeur, voulue);
            largeurLongue = largeur;
        } else {
            EXPECT_LT(largeur, largeurLongue);
        }
    }
}

TEST(Clipboard, HoldsPlainText)
{
    ClipboardClear();
    ClipboardSetText("a\r\nb");
    EXPECT_EQ(ClipboardText(), "a\r\nb");
}

TEST(ShowModal, AWindowWithoutParentStaysAboveItsOwnerWhileShown)
{
    QWidget principale;
    principale.show();
    // ShowModal is given no owner; the window active at the call is the one expected as parent
    // below.
    QApplication::setActiveWindow(&principale);
    QWidget fenetre(nullptr, Qt::Window);
    fenetre.move(40, 30);
    QWidget* parentPendant = nullptr;
    bool fenetrePendant = false;
    QPoint placePendant;
    // The parent is lent only while the window is shown, so it has to be read here. Hiding the
    // window then lets ShowModal return.
    QTimer::singleShot(0, [&] {
        parentPendant = fenetre.parentWidget();
        fenetrePendant = fenetre.isWindow();
        placePendant = fenetre.pos();
        fenetre.hide();
    });
    ShowModal(&fenetre);
    EXPECT_EQ(parentPendant, &principale);
    // Giving a QWidget a parent can embed it in that parent and move it, hence the checks that it
    // is still a window at its old place.
    EXPECT_TRUE(fenetrePendant);
    EXPECT_EQ(placePendant, QPoint(40, 30));
    // Given back as it came.
    EXPECT_EQ(fenetre.parentWidget(), nullptr);
}

// A modal window that leaves no window active when it closes (a desktop
// without a window manager): its opener gets the keyboard back, on the
// control that had it.
TEST(ShowModal, GivesTheKeyboardBackToItsOpener)
{
    QWidget principale;
    auto* champ = new QLineEdit(&principale);
    // A second field gives the focus somewhere else to land, so finding it on champ again is a
    // real result.
    new QLineEdit(&principale);
    principale.show();
    QApplication::setActiveWindow(&principale);
    champ->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), champ);
    QWidget fenetre(nullptr, Qt::Window);
    QTimer::singleShot(0, [&] {
        fenetre.hide();
        QApplication::setActiveWindow(nullptr);
    });
    ShowModal(&fenetre);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &principale);
    EXPECT_EQ(QApplication::focusWidget(), champ);
}
