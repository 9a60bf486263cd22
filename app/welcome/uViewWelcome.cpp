/*
 * Builds the start page and runs the download of a newer program version. The constructor creates
 * the widgets, while placing the content and drawing the pictures wait until the page is shown or
 * wide enough. fetchQUVXInternetData stores the web message set that the notification texts, the
 * version notice and the download all read. A click on the notice leads through eventFilter to
 * downloadLatestVersion; from there the transfer's callbacks fill the file, move the progress bar
 * and end in downloadFinished.
 */
#include "app/welcome/uViewWelcome.h"

#include "app/uGUIApplication.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/welcome/uWebMessageService.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

// The view's pictures live in this library's own resource file.
static void initWelcomeResources()
{
    // The macro declares a function at the place of use, so it must stand outside any namespace.
    // The call is needed because a linker may otherwise drop the resources of a static library.
    Q_INIT_RESOURCE(uViewWelcome);
}

namespace quv {

namespace {

// The slide pictures show only while the view is this wide.
constexpr int kSlidesMinWidth = 1850;
// The resource a help picture is drawn from.
constexpr const char* kPictureProperty = "quvPicture";
// A web text longer than this is cut for display: the messages are meant to be short.
constexpr int kMaxShownWebText = 4000;
const char* const kMakerName = "Quvanta";
const char* const kMakerWebsite = "https://www.example.com/quvora";
const char* const kFallbackDownloadName = "quvora.zip";

// The selectors match object names, so a widget whose setObjectName text changes loses its style
// here.
const char* const kWelcomeStyle = R"(
#welcomeContent { background: #ffffff; }
#lblTitleSecondary { color: #5b6470; }
#pnlNotifications { background: #f7f8fa; border: 1px solid #dfe3e8; border-radius: 8px; }
#lblGeneralMessage { color: #1f2937; }
#pnlNewApplicationAvailable { background: #fff4e5; border: 1px solid #f0b46c; border-radius: 6px; }
#pnlNewApplicationAvailable:hover { background: #ffe9cc; }
#lblNewApplicationAvailable { color: #7a4100; font-weight: 600; }
#lblCopyright { color: #6b7280; }
#imgFAQ, #imgFAQDe { border: none; background: transparent; }
)";

// Draws at the screen's real resolution: 96x96 at ratio 1.5 makes a 144x144 pixmap that still
// counts as 96x96 in layouts. Once the ratio is set the painter works in logical units, which is
// why the target rectangle uses size. A picture that cannot be read yields a transparent pixmap of
// the same size, so the layout does not shift.
QPixmap svgPixmap(const QString& path, const QSize& size, qreal ratio)
{
    QSvgRenderer renderer(path);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before the early return as well as
    // before painting.
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Set explicitly, because a label by default guesses from its text whether to treat it as
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString webSuffix()
{
    return GetInternetSuffix(RegistryConfig.iRegLanguage);
}

// A text of 5000 characters shows its first 4000 and an ellipsis; one of exactly 4000 is left
// whole.
QString shownWebText(const QString& text)
{
    return text.size() <= kMaxShownWebText ? text : text.left(kMaxShownWebText) + QStringLiteral("…");
}

} // namespace

TViewWelcome::TViewWelcome(QWidget* AOwner, TBaseController* InController)
    : TQUVView(AOwner, InController)
{
    // The pictures are loaded from resource paths, so this has to run before the first of them is
    // drawn.
    initWelcomeResources();
    setObjectName(QStringLiteral("ViewWelcome"));
    setStyleSheet(QString::fromLatin1(kWelcomeStyle));
    const TWebVersion version = RunningVersion();
    FVersionString = QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.release);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    scbMainView = new QScrollArea(this);
    scbMainView->setObjectName(QStringLiteral("scbMainView"));
    scbMainView->setFrameShape(QFrame::NoFrame);
    scbMainView->setWidgetResizable(true);
    // Placed in the scroll area when the view first shows: placing it lays it out, which is
    // work only a shown view needs.
    auto* content = new QWidget(scbMainView);
    // Until placeContent() hands it over, this is a mere child of the scroll area and would
    // otherwise appear with it, outside the scrolling.
    content->hide();
    content->setObjectName(QStringLiteral("welcomeContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(48, 40, 48, 20);
    column->setSpacing(22);
    // Spare height is shared one part above to two parts below: of 300 free pixels, 100 go here
    // and 200 above the bottom row.
    column->addStretch(1);
    // The build methods append to the content's layout and cast it to QVBoxLayout, so that layout
    // must exist by now and be of that type. The order of the calls is the order on the page.
    buildHeader(content);
    buildNotifications(content);
    buildSlides(content);
    column->addStretch(2);
    buildBottomRow(content);
    FContent = content;
    root->addWidget(scbMainView);

    btnTest = new QAction(QStringLiteral("Test"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    // The application is looked up at the click, and without one the button does nothing.
    connect(btnTest, &QAction::triggered, this, [] {
        if (TGUIApplication* app = QuvGUIApplication())
            app->activateView(app->DataloggersView());
    });
    BarManager().addToolbar(LoadLangText(ltWelcome)).addAction(btnTest, true);
}

TViewWelcome::~TViewWelcome() = default;

void TViewWelcome::buildHeader(QWidget* content)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    // Left without a picture here; placeContent() draws it just before the content is laid out.
    imgQUVLogo = new QLabel(content);
    imgQUVLogo->setObjectName(QStringLiteral("imgQUVLogo"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    lblTitleMain = plainLabel(LoadLangText(ltQuvoraForDataLoggers), "lblTitleMain", content);
    QFont big = lblTitleMain->font();
    // Scaled from the label's own font, so the title follows the base size: 9 pt becomes 21.6 pt.
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setWeight(QFont::DemiBold);
    lblTitleMain->setFont(big);
    lblTitleSecondary = plainLabel(LoadLangText(ltEssentialSoftwareForDataManagement), "lblTitleSecondary", content);
    QFont medium = lblTitleSecondary->font();
    medium.setPointSizeF(medium.pointSizeF() * 1.35);
    lblTitleSecondary->setFont(medium);
    titles->addStretch(1);
    titles->addWidget(lblTitleMain);
    titles->addWidget(lblTitleSecondary);
    titles->addStretch(1);
    row->addStretch(1);
    row->addWidget(imgQUVLogo);
    row->addLayout(titles);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(content->layout())->addLayout(row);
}

void TViewWelcome::buildNotifications(QWidget* content)
{
    pnlNotifications = new QFrame(content);
    pnlNotifications->setObjectName(QStringLiteral("pnlNotifications"));
    pnlNotifications->setMaximumWidth(880);
    auto* column = new QVBoxLayout(pnlNotifications);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    // Web texts are outside input: plain text only, never markup or links.
    lblGeneralMessage = plainLabel(QString(), "lblGeneralMessage", pnlNotifications);
    lblGeneralMessage->setWordWrap(true);
    lblGeneralMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont message = lblGeneralMessage->font();
    message.setPointSizeF(message.pointSizeF() * 1.1);
    lblGeneralMessage->setFont(message);
    lblGeneralMessage->hide();
    column->addWidget(lblGeneralMessage);

    pnlNewApplicationAvailable = new QFrame(pnlNotifications);
    pnlNewApplicationAvailable->setObjectName(QStringLiteral("pnlNewApplicationAvailable"));
    pnlNewApplicationAvailable->setCursor(Qt::PointingHandCursor);
    // A frame has no click signal, so its mouse events are watched in eventFilter(). The label
    // covers part of the frame and gets the filter as well.
    pnlNewApplicationAvailable->installEventFilter(this);
    auto* notice = new QVBoxLayout(pnlNewApplicationAvailable);
    notice->setContentsMargins(14, 10, 14, 10);
    lblNewApplicationAvailable =
        plainLabel(LoadLangText(ltANewVersionOfQuvora), "lblNewApplicationAvailable", pnlNewApplicationAvailable);
    lblNewApplicationAvailable->setWordWrap(true);
    lblNewApplicationAvailable->installEventFilter(this);
    notice->addWidget(lblNewApplicationAvailable);
    progSoftwareDownload = new QProgressBar(pnlNewApplicationAvailable);
    progSoftwareDownload->setObjectName(QStringLiteral("progSoftwareDownload"));
    progSoftwareDownload->setTextVisible(true);
    progSoftwareDownload->hide();
    notice->addWidget(progSoftwareDownload);
    pnlNewApplicationAvailable->hide();
    column->addWidget(pnlNewApplicationAvailable);

    // Stays hidden until renderInternetData() finds something to show.
    pnlNotifications->hide();
    // Centred, as wide as the view allows up to its maximum, so the wrapped texts get their room.
    pnlNotifications->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The panel gets 20 of 22 parts of the width: 600 of 660 pixels. In a width of 1100 its share
    // would be 1000, so the maximum of 880 holds and the side stretches take 110 each.
    centred->addWidget(pnlNotifications, 20);
    centred->addStretch(1);
    static_cast<QVBoxLayout*>(content->layout())->addLayout(centred);
}

void TViewWelcome::buildSlides(QWidget* content)
{
    pnlWelcomeSlide = new QWidget(content);
    pnlWelcomeSlide->setObjectName(QStringLiteral("pnlWelcomeSlide"));
    auto* row = new QHBoxLayout(pnlWelcomeSlide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addStretch(1);
    // The labels are stored in slide order, as drawSlides() derives the picture's number from the
    // position in the vector.
    for (int i = 1; i <= 5; ++i) {
        auto* picture = new QLabel(pnlWelcomeSlide);
        picture->setObjectName(QStringLiteral("imgWelcomeSlide%1").arg(i));
        FSlidePictures.push_back(picture);
        row->addWidget(picture);
    }
    row->addStretch(1);
    pnlWelcomeSlide->hide();
    static_cast<QVBoxLayout*>(content->layout())->addWidget(pnlWelcomeSlide);
}

// Only a view wide enough shows the slides, and most screens are narrower: their pictures are
// drawn when they are first shown.
void TViewWelcome::drawSlides()
{
    for (std::size_t i = 0; i < FSlidePictures.size(); ++i)
        FSlidePictures[i]->setPixmap(
            svgPixmap(QStringLiteral(":/welcome/slide%1.svg").arg(i + 1), QSize(300, 180), devicePixelRatioF()));
    // Emptied, so that later resizes find nothing left to draw. The labels belong to the panel and
    // keep their pictures.
    FSlidePictures.clear();
}

void TViewWelcome::buildBottomRow(QWidget* content)
{
    pnlBottomRow = new QWidget(content);
    pnlBottomRow->setObjectName(QStringLiteral("pnlBottomRow"));
    auto* row = new QHBoxLayout(pnlBottomRow);
    row->setContentsMargins(0, 0, 0, 0);
    // The button keeps its picture's path as a property and has no icon yet; showHelpPicture()
    // reads the path when the button is first to be seen.
    const auto helpPicture = [this](const char* name, const char* picture) {
        auto* button = new QToolButton(pnlBottomRow);
        button->setObjectName(QLatin1String(name));
        button->setProperty(kPictureProperty, QLatin1String(picture));
        button->setIconSize(QSize(300, 72));
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [] {
            if (TBaseGUIApplication* app = GUIApplication())
                app->viewFAQ();
        });
        return button;
    };
    imgFAQ = helpPicture("imgFAQ", ":/welcome/faq_en.svg");
    imgFAQDe = helpPicture("imgFAQDe", ":/welcome/faq_de.svg");
    // English is the starting choice until showHelpPictures() has looked at the language.
    imgFAQDe->hide();
    row->addWidget(imgFAQ, 0, Qt::AlignBottom);
    row->addWidget(imgFAQDe, 0, Qt::AlignBottom);
    row->addStretch(1);

    // Our own texts only, so this label may carry the maker's link.
    const TWebVersion version = RunningVersion();
    lblCopyright = new QLabel(pnlBottomRow);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setTextFormat(Qt::RichText);
    lblCopyright->setOpenExternalLinks(true);
    lblCopyright->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    const QString website = QString::fromLatin1(kMakerWebsite);
    // The translated text serves as the format, so it must take three numbers in this order. The
    // result is escaped because the label shows rich text. The multi-argument arg() replaces all
    // places in one pass, so a percent sign in the address is not taken for another place.
    lblCopyright->setText(QString::asprintf(LoadLangText(ltVersion).toUtf8().constData(), version.major, version.minor,
                                            version.release)
                              .toHtmlEscaped()
                          + QStringLiteral("<br>© %1 · <a href=\"%2\">%3</a>")
                                .arg(QString::fromLatin1(kMakerName), website, website.toHtmlEscaped()));
    row->addWidget(lblCopyright, 0, Qt::AlignBottom);
    static_cast<QVBoxLayout*>(content->layout())->addWidget(pnlBottomRow);
}

// ---- the web data ----

bool TViewWelcome::fetchQUVXInternetData()
{
    // Once a set is stored, later calls return false without a request. After a failed attempt the
    // next call tries again.
    if (FMessageSet || !InternetAllowed())
        return false;
    const QUrl url = MessageSetUrl(RegistryConfig.sRegWebServiceAddress, QDateTime::currentDateTime());
    if (!url.isValid())
        return false;
    const TWebAnswer answer = WebGetSync(url, kMessageLimits);
    // A service that cannot be reached is no news to the user: the view just has no messages.
    if (!answer.result.ok)
        return false;
    if (answer.body.isEmpty())
        return false;
    TMessageSetParse parsed = ParseMessageSet(answer.body);
    if (!parsed.set) {
        // Unlike the silent exits above, an answer that arrived but could not be parsed is
        // reported to the user.
        QuvDlg().ShowErrMsg(parsed.error);
        return false;
    }
    FMessageSet = std::move(parsed.set);
    return true;
}

QString TViewWelcome::getImportantMessageText() const
{
    if (!FMessageSet)
        return {};
    // No message set and a set without this text both give an empty string. The text is not
    // shortened here, unlike the general message.
    return GetWebText(*FMessageSet, QStringLiteral("important_message"), webSuffix()).value_or(QString());
}

void TViewWelcome::updateView(TUpdateView view)
{
    if (view != viewACTIVATE)
        return;
    // Rendered once, on the first activation with internet use allowed, and marked as done even if
    // no message set is there yet. A set fetched after that is not put on the page by later
    // activations.
    if (!FInternetDataRendered && InternetAllowed()) {
        renderInternetData();
        FInternetDataRendered = true;
    }
    // Repeated on each activation, so that a change of the interface language swaps the picture.
    showHelpPictures();
}

void TViewWelcome::prepareFirstShow()
{
    // Does the layout work ahead of the first show; the same call in showEvent() then returns at
    // once.
    placeContent();
    showHelpPictures();
}

void TViewWelcome::placeContent()
{
    // The scroll area has no widget until the content is placed, so this test lets the work below
    // run once.
    if (scbMainView->widget() == FContent)
        return;
    // Drawn before anything lays it out, so the logo takes its room as it always did.
    imgQUVLogo->setPixmap(svgPixmap(QStringLiteral(":/quvora.svg"), QSize(96, 96), devicePixelRatioF()));
    scbMainView->setWidget(FContent);
}

void TViewWelcome::showHelpPictures()
{
    // Languages other than German get the English picture.
    const bool german = webSuffix() == QLatin1String("de");
    showHelpPicture(imgFAQDe, german);
    showHelpPicture(imgFAQ, !german);
}

// A help picture is drawn when it is first shown: only the one of the interface's language is.
void TViewWelcome::showHelpPicture(QToolButton* button, bool visible)
{
    // An empty icon means not drawn yet. Once set it is reused, so switching back and forth
    // between languages renders nothing again.
    if (visible && button->icon().isNull())
        button->setIcon(QIcon(svgPixmap(button->property(kPictureProperty).toString(), button->iconSize(), devicePixelRatioF())));
    button->setVisible(visible);
}

void TViewWelcome::renderInternetData()
{
    const QString published =
        FMessageSet ? FMessageSet->value(QLatin1String("software_latest_version")).toString() : QString();
    const bool newer = IsNewerVersion(published, RunningVersion());
    const QString general =
        FMessageSet ? GetWebText(*FMessageSet, QStringLiteral("general"), webSuffix()).value_or(QString()) : QString();
    lblGeneralMessage->setText(shownWebText(general));
    // Visibility follows the computed values and not the widgets' isVisible(), which is false for
    // a child as long as its parent is hidden. The panel below shows when at least one of its two
    // parts does.
    lblGeneralMessage->setVisible(!general.isEmpty());
    pnlNewApplicationAvailable->setVisible(newer);
    pnlNotifications->setVisible(newer || !general.isEmpty());
}

// ---- the download ----

void TViewWelcome::downloadLatestVersion()
{
    // FDownload is set while a transfer runs, so further clicks on the notice are ignored until it
    // ends.
    if (FDownload || !FMessageSet || !InternetAllowed())
        return;
    const QJsonValue address = FMessageSet->value(QLatin1String("software_latest_version_url"));
    if (!address.isString())
        return;
    // Strict parsing makes a malformed address invalid instead of repairing it. The check that
    // follows comes before the file dialog, so a refused address does not ask the user for a file
    // name first.
    const QUrl url(address.toString().trimmed(), QUrl::StrictMode);
    if (!IsAllowedWebUrl(url)) {
        QuvDlg().ShowErrMsg(LoadLangText(ltTheDownloadAddressIsNotSecure));
        return;
    }
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(DownloadFileName(url, QString::fromLatin1(kFallbackDownloadName)));
    QString path;
    if (!QuvDlg().SaveFile(LoadLangText(ltSaveLatestQuvora), proposed, QStringLiteral("zip"), QString(), false, path))
        return;
    FDownloadFilename = path;
    // Written to a temporary file beside the target and renamed over it only when complete.
    FDownloadFile = std::make_unique<QSaveFile>(path);
    if (!FDownloadFile->open(QIODevice::WriteOnly)) {
        downloadFailed(FDownloadFile->errorString());
        return;
    }
    // Each chunk goes straight to the file, and a partial write, as on a full disk, returns false
    // to the transfer. The callbacks use FDownloadFile without a test, so it has to be open before
    // the transfer starts.
    FDownload = std::make_unique<TWebTransfer>(
        url, kDownloadLimits,
        [this](const QByteArray& chunk) { return FDownloadFile->write(chunk) == chunk.size(); },
        [this](const TWebResult& result) { downloadFinished(result); });
    FDownload->setProgress([this](qint64 received, qint64 total) { showDownloadProgress(received, total); });
    if (!FDownload->start()) {
        // Cleared so that the next click can try again. This runs outside the transfer's
        // callbacks, so it can be freed directly here, unlike in downloadFinished().
        FDownload.reset();
        downloadFailed(LoadLangText(ltInternetUseIsNotAllowed));
        return;
    }
    // A range of 0 to 0 shows a busy bar, which stays until a report brings a known total.
    progSoftwareDownload->setRange(0, 0);
    progSoftwareDownload->setFormat(LoadLangText(ltDownloading));
    progSoftwareDownload->show();
}

void TViewWelcome::showDownloadProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        return;
    progSoftwareDownload->setRange(0, 100);
    // Multiplied before dividing, since the integer division would otherwise give 0 until the end:
    // 1,500,000 of 4,000,000 bytes gives 37. The bound holds the bar at 100 if more arrives than
    // was announced.
    progSoftwareDownload->setValue(static_cast<int>(qBound<qint64>(qint64(0), received * 100 / total, qint64(100))));
    progSoftwareDownload->setFormat(LoadLangText(ltDownloading) + QStringLiteral(" %p%"));
}

// Runs for success and failure alike. Releasing FDownload at the top also lifts the block on a new
// download, whatever happens next.
void TViewWelcome::downloadFinished(const TWebResult& result)
{
    // The transfer is still on the stack that reports: free it later.
    FDownload.release()->deleteLater();
    if (!result.ok) {
        downloadFailed(result.error);
        return;
    }
    // The target file is replaced at this step, so a finished transfer can still fail here.
    if (!FDownloadFile->commit()) {
        downloadFailed(FDownloadFile->errorString());
        return;
    }
    FDownloadFile.reset();
    const QString done = LoadLangText(ltDownloadCompleted);
    progSoftwareDownload->setRange(0, 100);
    progSoftwareDownload->setValue(100);
    progSoftwareDownload->setFormat(done.trimmed());
    QuvDlg().ShowInfoMsg(done);
}

// The reason is a string of its own, so a text taken from the file's errorString() survives the
// reset. The progress bar is hidden, but the notice stays and can be clicked again.
void TViewWelcome::downloadFailed(const QString& reason)
{
    // An uncommitted file is discarded: an existing file of that name stays as it was.
    FDownloadFile.reset();
    progSoftwareDownload->hide();
    // A plain replacement and not a format call, so percent signs in the reason do no harm.
    QuvDlg().ShowErrMsg(LoadLangText(ltTheDownloadFailed).replace(QStringLiteral("%s"), reason));
}

// ---- events ----

void TViewWelcome::resizeEvent(QResizeEvent* event)
{
    TQUVView::resizeEvent(event);
    const bool wide = event->size().width() >= kSlidesMinWidth;
    // Drawn before the panel is shown, so that it is laid out with the pictures' real sizes. A
    // width of 1849 hides the panel, 1850 shows it.
    if (wide)
        drawSlides();
    pnlWelcomeSlide->setVisible(wide);
}

// Shown without an activation, the view still shows its help picture drawn.
void TViewWelcome::showEvent(QShowEvent* event)
{
    TQUVView::showEvent(event);
    placeContent();
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents.
    // Passing that state back leaves the choice of language as it is and merely draws a missing
    // icon.
    for (QToolButton* picture : {imgFAQ, imgFAQDe})
        showHelpPicture(picture, !picture->isHidden());
}

bool TViewWelcome::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && (watched == pnlNewApplicationAvailable || watched == lblNewApplicationAvailable)) {
        downloadLatestVersion();
        // Consumed here, because a release on the label would otherwise travel on to the frame and
        // ask for the download a second time.
        return true;
    }
    return TQUVView::eventFilter(watched, event);
}

} // namespace quv
