#pragma once
// The welcome view, the first view when no logger is connected: the program's titles, version
// and pictures, the help pictures, and the maker's web messages. The message set is fetched
// once at start and kept for the run; the main window's Notice page takes its important
// message. A click on the new-version notice downloads the published version into a file the
// user chooses; the file is never opened or run.

#include "gui/uQUVView.h"

#include <QJsonObject>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QSaveFile;
class QScrollArea;
class QToolButton;

namespace quv {

class TWebTransfer;
struct TWebResult;

class TViewWelcome : public TQUVView {
public:
    TViewWelcome(QWidget* AOwner, TBaseController* InController);
    ~TViewWelcome() override;

    // Fetches the message set (once, and only with internet use allowed); true when it was
    // fetched now.
    bool fetchQUVXInternetData();
    // The message set's important message in the registry language, empty without one.
    QString getImportantMessageText() const;
    void updateView(TUpdateView view) override;
    // Places the content and draws the help picture the view's activation shows, ahead of its
    // first show (while the start-up waits).
    void prepareFirstShow();

    // What a click on the new-version notice does.
    void downloadLatestVersion();
    bool downloadRunning() const { return FDownload != nullptr; }

    QScrollArea* scbMainView = nullptr;
    QLabel* imgQUVLogo = nullptr;
    QLabel* lblTitleMain = nullptr;
    QLabel* lblTitleSecondary = nullptr;
    QWidget* pnlWelcomeSlide = nullptr;
    QWidget* pnlBottomRow = nullptr;
    QToolButton* imgFAQ = nullptr;
    QToolButton* imgFAQDe = nullptr;
    QLabel* lblCopyright = nullptr;
    QWidget* pnlNotifications = nullptr;
    QLabel* lblGeneralMessage = nullptr;
    QWidget* pnlNewApplicationAvailable = nullptr;
    QLabel* lblNewApplicationAvailable = nullptr;
    QProgressBar* progSoftwareDownload = nullptr;
    QAction* btnTest = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QWidget* content);
    void buildNotifications(QWidget* content);
    void buildSlides(QWidget* content);
    void drawSlides();
    void showHelpPicture(QToolButton* button, bool visible);
    void showHelpPictures();
    void placeContent();
    void buildBottomRow(QWidget* content);
    void renderInternetData();
    void showDownloadProgress(qint64 received, qint64 total);
    void downloadFinished(const TWebResult& result);
    void downloadFailed(const QString& reason);

    QWidget* FContent = nullptr;
    std::optional<QJsonObject> FMessageSet;
    QString FDownloadFilename;
    QString FVersionString;
    bool FInternetDataRendered = false;
    std::vector<QLabel*> FSlidePictures; // drawn when the slides are first shown
    // The transfer writes into the file: declared after it, so it goes first.
    std::unique_ptr<QSaveFile> FDownloadFile;
    std::unique_ptr<TWebTransfer> FDownload;
};

} // namespace quv
