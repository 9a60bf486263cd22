// ctest-label: shell
#include "support/HermeticHome.h"
#include "support/Shots.h"

#include "gui/uQuvDlgBox.h"
#include "core/uLangText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Tests message boxes and file dialogs built from request structures. A message request goes from
// TQuvDlg::buildRequest either to buildBox, whose box is inspected directly, or to present, which
// runs a modal loop and returns the answer. A key press for a modal box therefore has to be queued
// with a zero timer before present is called. The current language is shared by the tests, so
// those that change it set English again at the end.
void pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Sorts the button texts so that the comparison doesn't depend on the order in which the box lists
// its buttons. Expected lists must be sorted too, as in "Ja", "Nein".
QStringList captions(QMessageBox* box)
{
    QStringList list;
    for (QAbstractButton* b : box->buttons())
        list << b->text();
    list.sort();
    return list;
}

// Presses Enter in the box once it is open.
void pressEnterInNextBox(QString* defaultCaption)
{
    // The timer fires only when an event loop runs, which here is the one inside present; looking
    // for the box at once would find none. The string must outlive that call, because the lambda
    // keeps only its address.
    QTimer::singleShot(0, [defaultCaption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The caption is read before the key press, which closes the box. With no default button
        // the string stays empty and can't match the expected caption.
        if (box->defaultButton())
            *defaultCaption = box->defaultButton()->text();
        // The key goes to the box, not to a button, so the dialog itself has to turn Enter into a
        // click on its default button.
        pressKey(box, Qt::Key_Return);
    });
}

} // namespace

TEST(MessageBox, YesNoWithDefaultNoAnswersNoOnEnter)
{
    const struct { int language; QStringList captions; QString defaultCaption; } cases[] = {
        {langEnglish, {"No", "Yes"}, "No"},
        {langGerman, {"Ja", "Nein"}, "Nein"},
    };
    for (const auto& c : cases) {
        SetLanguage(c.language);
        if (c.language == langGerman && LoadLangText(ltNo_592) == "No")
            continue; // the German table is not filled in yet
        const TMsgBoxRequest request = TQuvDlg::buildRequest("Stop recording?", mtConfirmation, {mbYes, mbNo}, mbNo);
        std::unique_ptr<QMessageBox> box(TMessageBoxPresenter::buildBox(request, nullptr));
        EXPECT_EQ(captions(box.get()), c.captions);
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint) << "no main window yet";

        TMessageBoxPresenter presenter([] { return nullptr; });
        QString defaultCaption;
        pressEnterInNextBox(&defaultCaption);
        EXPECT_EQ(presenter.present(request), mrNo);
        EXPECT_EQ(defaultCaption, c.defaultCaption);
    }
    SetLanguage(langEnglish);
}

TEST(MessageBox, ClosedWithoutAButtonIsNeverYes)
{
    TMessageBoxPresenter presenter([] { return nullptr; });
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            pressKey(box, Qt::Key_Escape);
    });
    // Yes is the default here, so an answer taken from the default button would come back as mrYes
    // and fail the test.
    EXPECT_EQ(presenter.present(TQuvDlg::buildRequest("Overwrite?", mtWarning, {mbYes, mbNo}, mbYes)), mrNo);
}

TEST(MessageBox, CentredOnAShownMainWindow)
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    const TMsgBoxRequest request = TQuvDlg::buildRequest("Info", mtInformation, {mbOK}, mbOK);
    // The box has a parent and a unique_ptr. It is declared after the main window, so it is
    // destroyed first and leaves the parent's child list before the parent deletes its children.
    std::unique_ptr<QMessageBox> box(TMessageBoxPresenter::buildBox(request, &main));
    EXPECT_EQ(box->parentWidget(), &main);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // Stops the test on a wrong count, as the next line reads element 0.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons()[0]->text(), "OK");
}

TEST(MessageBox, FileDialogsTakeTheRequestsOptions)
{
    TFileDlgRequest save;
    save.kind = fdSave;
    save.initialDir = QDir::tempPath() + QLatin1Char('/');
    save.proposedName = QStringLiteral("report.pdf");
    save.defaultExt = QStringLiteral("pdf");
    // Label and pattern are separated by a bar; the dialog is expected to list only the label,
    // "PDF (*.pdf)".
    save.filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    save.overwritePrompt = true;
    const auto saveDialog = TMessageBoxPresenter::buildFileDialog(save, nullptr);
    EXPECT_EQ(saveDialog->acceptMode(), QFileDialog::AcceptSave);
    // The Qt option is the negative of the request's field: overwritePrompt true must leave
    // DontConfirmOverwrite off.
    EXPECT_FALSE(saveDialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(saveDialog->defaultSuffix(), QStringLiteral("pdf"));
    EXPECT_EQ(saveDialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});

    TFileDlgRequest open;
    open.kind = fdOpen;
    open.multiple = true;
    open.filter = QStringLiteral("QUV file (*.quv)|*.quv");
    EXPECT_EQ(TMessageBoxPresenter::buildFileDialog(open, nullptr)->fileMode(), QFileDialog::ExistingFiles);
    open.multiple = false;
    open.fileMustExist = true;
    EXPECT_EQ(TMessageBoxPresenter::buildFileDialog(open, nullptr)->fileMode(), QFileDialog::ExistingFile);

    TFileDlgRequest folder;
    folder.kind = fdFolder;
    EXPECT_EQ(TMessageBoxPresenter::buildFileDialog(folder, nullptr)->fileMode(), QFileDialog::Directory);
}

// With QUV_SHOTS_DIR set, saves pictures of message boxes of each kind the program shows
// (support/Shots.h).
TEST(MessageBox, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    struct Box {
        const char* name;
        // Holds the text resource, not a loaded string, so that each pass of the language loop
        // loads it in the language just set.
        const TLangRes& text;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton;
    };
    const Box boxes[] = {
        {"information", ltExportCompletedSuccessfully_59273, mtInformation, {mbOK}, mbOK},
        {"warning", ltThisWillReadDataFrom, mtWarning, {mbOK}, mbOK},
        {"confirmation", ltAllDataFilesHaveBeen, mtConfirmation, {mbYes, mbNo}, mbNo},
    };
    for (const int language : quvtest::shotLanguages()) {
        SetLanguage(language);
        for (const Box& b : boxes) {
            const TMsgBoxRequest request = TQuvDlg::buildRequest(LoadLangText(b.text), b.type, b.buttons, b.defaultButton);
            std::unique_ptr<QMessageBox> box(TMessageBoxPresenter::buildBox(request, nullptr));
            box->show();
            // The box is shown without a modal loop, so pending events are handled here to let it
            // lay out and paint before the picture is taken.
            QCoreApplication::processEvents();
            quvtest::saveShot(*box, QStringLiteral("message-box"), QString::fromLatin1(b.name), language);
        }
    }
    SetLanguage(langEnglish);
}
